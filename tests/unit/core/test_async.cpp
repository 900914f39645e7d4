/*
 * Checks the coroutine helpers that wait for several tasks, start one in the background, and
 * sleep. Small coroutines that sleep and then finish, fail or return a value set the timing, and
 * runTask turns a task into a blocking call that passes its exception on. A background task has no
 * caller to throw to, so its error is read from a recording log, which init installs anew for each
 * test.
 */
#include "async_test_support.h"

#include "core/async/async.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"

#include <QtTest>

using namespace tarnwick;
using core_test::runTask;
using namespace std::chrono_literals;

namespace {

// The flag is written after the sleep, so it must outlive the task.
QCoro::Task<void> finishAfter(std::chrono::milliseconds delay, bool* done) {
    co_await sleepFor(delay);
    *done = true;
}

// The message is taken by value so that the coroutine owns it across the sleep.
QCoro::Task<void> failAfter(std::chrono::milliseconds delay, QString message) {
    co_await sleepFor(delay);
    throw StateError(message);
}

QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value) {
    co_await sleepFor(delay);
    co_return value;
}

QCoro::Task<int> failingValue(std::chrono::milliseconds delay) {
    co_await sleepFor(delay);
    throw TimeoutError("late");
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT

    std::shared_ptr<core_test::RecordingDeveloperLog> m_log;

private slots:
    void init() {
        m_log = std::make_shared<core_test::RecordingDeveloperLog>();
        platform::PlatformServices services;
        services.developerLog = m_log;
        platform::setServices(services);
    }
    void cleanup() { platform::setServices({}); }

    void whenAllWaitsForEveryTaskBeforeRethrowing() {
        bool slowDone = false;
        std::vector<QCoro::Task<void>> tasks;
        // The second task fails first, at once, but the error of the first in the list must win,
        // and only after the third has set slowDone at 60 ms.
        tasks.push_back(failAfter(30ms, "first in order"));
        tasks.push_back(failAfter(0ms, "fails sooner"));
        tasks.push_back(finishAfter(60ms, &slowDone));
        QString seen;
        try {
            runTask(whenAll(std::move(tasks)));
        } catch (const StateError& e) {
            seen = e.message();
        }
        QCOMPARE(seen, QStringLiteral("first in order"));
        QVERIFY(slowDone);
    }

    void whenAllCollectsResultsInTaskOrder() {
        std::vector<QCoro::Task<int>> tasks;
        // The tasks end in the order 2, 3, 1, yet the results follow the list.
        tasks.push_back(valueAfter(40ms, 1));
        tasks.push_back(valueAfter(0ms, 2));
        tasks.push_back(valueAfter(20ms, 3));
        QCOMPARE(runTask(whenAll(std::move(tasks))), (QList<int>{1, 2, 3}));

        std::vector<QCoro::Task<int>> failing;
        failing.push_back(valueAfter(0ms, 1));
        failing.push_back(failingValue(10ms));
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(whenAll(std::move(failing))));
        QCOMPARE(runTask(whenAll(std::vector<QCoro::Task<int>>{})), QList<int>{});
    }

    void spawnLogsAnEscapedError() {
        spawn(failAfter(10ms, "background failure"), QStringLiteral("SyncProvider"));
        QVERIFY(m_log->entries.isEmpty()); // still running
        QTRY_COMPARE(m_log->entries.size(), 1);
        QCOMPARE(m_log->entries[0].name, QStringLiteral("SyncProvider"));
        QCOMPARE(m_log->entries[0].level, 1000);
        // The logged text carries the prefix "Bad state: ", while message() in the whenAll test
        // gives the bare text.
        QCOMPARE(m_log->entries[0].error, std::optional<QString>("Bad state: background failure"));
    }

    void spawnOfAFinishedOrSuccessfulTaskLogsNothing() {
        bool done = false;
        spawn(finishAfter(0ms, &done), QStringLiteral("Quiet"));
        QTRY_VERIFY(done);
        // The co_return is never reached but makes the lambda a coroutine, so the exception ends
        // up in the task instead of leaving the call.
        spawn([]() -> QCoro::Task<void> {
            throw StateError("at once");
            co_return;
        }(), QStringLiteral("Sync"));
        QCOMPARE(m_log->entries.size(), 1); // a task that failed before its first await is logged too
        QCOMPARE(m_log->entries[0].name, QStringLiteral("Sync"));
    }

    void sleepForResumesOnTheEventLoop() {
        bool done = false;
        // The task body starts running right away, so the flag would already be set if a sleep of
        // 0 ms did not suspend.
        auto task = finishAfter(0ms, &done);
        QVERIFY(!done); // never resumes inline
        runTask(std::move(task));
        QVERIFY(done);
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "test_async.moc"
