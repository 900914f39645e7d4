// The waits a coroutine may be torn down in: the gate (one holder at a time, in turn) and the wait
// for a signal. A coroutine destroyed while it waits, with its wake-up already posted, must never
// be resumed; the tests destroy such coroutines as a replaced computation is.
#include "core/async/async_gate.h"
#include "core/async/signal_wait.h"

#include <QtTest>

#include <coroutine>
#include <exception>
#include <memory>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

// A coroutine that runs at once and stays until its owner destroys it, ended or not.
struct Owned {
    struct promise_type {
        Owned get_return_object() { return Owned{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit Owned(std::coroutine_handle<promise_type> h) : handle(h) {}
    Owned(Owned&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Owned& operator=(Owned&&) = delete;
    ~Owned() { destroy(); }
    void destroy() {
        if (handle) std::exchange(handle, {}).destroy();
    }
    bool done() const { return handle && handle.done(); }
    // On from a plain suspension point (the holder's "now leave").
    void resume() { handle.resume(); }
    std::coroutine_handle<promise_type> handle;
};

// Enters, notes it, holds the gate until resumed, then leaves.
Owned holdGate(AsyncGate& gate, QStringList& log, QString name) {
    const AsyncGate::Pass pass = co_await gate.enter();
    log << name;
    co_await std::suspend_always{};
}

struct Beacon : QObject {
    Q_OBJECT
Q_SIGNALS:
    void ping();
};

Owned awaitPing(Beacon* beacon, int& woken, std::optional<std::chrono::milliseconds> limit, bool* signalled) {
    bool came = false;
    if (limit) {
        came = co_await waitForSignal(beacon, &Beacon::ping, *limit);
    } else {
        came = co_await waitForSignal(beacon, &Beacon::ping);
    }
    ++woken;
    if (signalled) *signalled = came;
}

} // namespace

class TestAsyncWaits : public QObject {
    Q_OBJECT

private slots:
    void theGateLetsOneInAtATimeInTurn() {
        AsyncGate gate;
        QStringList log;
        Owned a = holdGate(gate, log, "a");
        Owned b = holdGate(gate, log, "b");
        Owned c = holdGate(gate, log, "c");
        QCOMPARE(log, QStringList{"a"});
        a.resume();
        // Never from inside the leaving holder's code: on the next turn of the event loop.
        QVERIFY(a.done());
        QCOMPARE(log, QStringList{"a"});
        QTRY_COMPARE(log, (QStringList{"a", "b"}));
        QCoreApplication::processEvents();
        QCOMPARE(log, (QStringList{"a", "b"}));
        b.resume();
        QTRY_COMPARE(log, (QStringList{"a", "b", "c"}));
        c.resume();
        QVERIFY(!gate.isHeld());
        // Free with nobody waiting: in at once.
        Owned d = holdGate(gate, log, "d");
        QCOMPARE(log.last(), QStringLiteral("d"));
    }

    void aWaiterDestroyedAtTheGateIsNeverLetIn_data() {
        QTest::addColumn<bool>("handOnPosted");
        QTest::newRow("while the holder is inside") << false;
        QTest::newRow("with the gate already handed on to it") << true;
    }
    void aWaiterDestroyedAtTheGateIsNeverLetIn() {
        QFETCH(bool, handOnPosted);
        AsyncGate gate;
        QStringList log;
        Owned a = holdGate(gate, log, "a");
        Owned b = holdGate(gate, log, "b");
        Owned c = holdGate(gate, log, "c");
        if (handOnPosted) a.resume();
        b.destroy();
        if (!handOnPosted) a.resume();
        QTRY_COMPARE(log, (QStringList{"a", "c"}));
        QTest::qWait(20);
        QCOMPARE(log, (QStringList{"a", "c"}));
        QVERIFY(gate.isHeld());
    }

    void aHolderDestroyedInsideLetsTheNextIn() {
        AsyncGate gate;
        QStringList log;
        Owned a = holdGate(gate, log, "a");
        Owned b = holdGate(gate, log, "b");
        a.destroy();
        QTRY_COMPARE(log, (QStringList{"a", "b"}));
        b.destroy();
        QVERIFY(!gate.isHeld());
    }

    void aSignalWakesItsWaiterOnceFromTheEventLoop() {
        Beacon beacon;
        int woken = 0;
        bool signalled = false;
        Owned waiting = awaitPing(&beacon, woken, std::nullopt, &signalled);
        // Two emissions before the loop turns: two wake-ups posted, the second after the wait is over.
        Q_EMIT beacon.ping();
        Q_EMIT beacon.ping();
        QCOMPARE(woken, 0);
        QTRY_COMPARE(woken, 1);
        QVERIFY(signalled);
        QVERIFY(waiting.done());
        QTest::qWait(20);
        QCOMPARE(woken, 1);
    }

    void aWaiterDestroyedWithItsWakeUpPostedIsNeverResumed() {
        Beacon beacon;
        int woken = 0;
        Owned waiting = awaitPing(&beacon, woken, 1000ms, nullptr);
        Q_EMIT beacon.ping();
        waiting.destroy();
        QTest::qWait(20);
        QCOMPARE(woken, 0);
        // Nothing of the destroyed wait is left connected.
        Q_EMIT beacon.ping();
        QTest::qWait(20);
        QCOMPARE(woken, 0);
    }

    void theLimitEndsTheWaitUnlessTheSignalComesFirst() {
        Beacon beacon;
        int woken = 0;
        bool signalled = true;
        Owned late = awaitPing(&beacon, woken, 20ms, &signalled);
        QTRY_COMPARE(woken, 1);
        QVERIFY(!signalled);
        // The signal after the limit wakes nothing.
        Q_EMIT beacon.ping();
        QTest::qWait(20);
        QCOMPARE(woken, 1);

        Owned early = awaitPing(&beacon, woken, 50ms, &signalled);
        Q_EMIT beacon.ping();
        QTRY_COMPARE(woken, 2);
        QVERIFY(signalled);
        QTest::qWait(80);
        QCOMPARE(woken, 2);
    }

    void aSenderAlreadyGoneIsNoWait() {
        auto beacon = std::make_unique<Beacon>();
        QPointer<Beacon> gone(beacon.get());
        beacon.reset();
        int woken = 0;
        bool signalled = true;
        Owned waiting = awaitPing(gone.data(), woken, std::nullopt, &signalled);
        QCOMPARE(woken, 1);
        QVERIFY(!signalled);
    }
};

QTEST_GUILESS_MAIN(TestAsyncWaits)
#include "test_async_waits.moc"
