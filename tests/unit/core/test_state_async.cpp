// Async values: loading, result, error; a superseded computation's result is dropped; an
// invalidated value keeps showing until the repeat ends; auto-dispose when nothing watches.

#include "core/state/provider_container.h"

#include <QtTest>

#include <coroutine>
#include <memory>
#include <vector>

using namespace tarnwick;

namespace {

// Holds a computation until the test opens it; opening resumes it there and then.
class Gate {
public:
    struct Wait {
        Gate* gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { gate->m_waiting = waiting; }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }
    void open() {
        m_open = true;
        if (auto waiting = std::exchange(m_waiting, {})) waiting.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiting;
};

// One async value over a settable input; every computation waits on its own gate.
struct Fixture {
    StateProvider<int> input{1};
    std::vector<std::unique_ptr<Gate>> gates;
    int computations = 0;
    int disposals = 0;
    bool fail = false;

    std::function<QCoro::Task<int>(Ref&)> compute() {
        return [this](Ref& ref) -> QCoro::Task<int> {
            const int value = ref.watch(input);
            const int index = ++computations;
            ref.onDispose([this] { ++disposals; });
            gates.push_back(std::make_unique<Gate>());
            co_await gates.back()->wait();
            if (fail) throw HttpError(QStringLiteral("Search failed: 500"));
            co_return value * 100 + index;
        };
    }
};

} // namespace

class TestStateAsync : public QObject {
    Q_OBJECT
private slots:
    void loadingThenDataOrError() {
        Fixture f;
        FutureProvider<int> value{f.compute()};
        ProviderContainer container;
        QStringList seen;
        auto sub = container.listen(value, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
            seen << (next.hasValue() ? QString::number(next.value()) : next.hasError() ? next.errorText() : QStringLiteral("loading"));
        });
        QVERIFY(container.read(value).isLoading());
        QVERIFY(!container.read(value).hasValue());

        f.gates[0]->open();
        QCOMPARE(container.read(value).value(), 101);
        QCOMPARE(seen, QStringList{QStringLiteral("101")});

        f.fail = true;
        container.notifier(f.input).set(2);
        f.gates[1]->open();
        const AsyncValue<int> failed = container.read(value);
        QVERIFY(failed.hasError());
        QVERIFY(!failed.hasValue());
        QVERIFY_THROWS_EXCEPTION(HttpError, std::rethrow_exception(failed.error()));
        QCOMPARE(seen.size(), 3); // loading, then the error
        QCOMPARE(seen[1], QStringLiteral("loading"));
    }

    void supersededResultIsDropped() {
        Fixture f;
        FutureProvider<int> value{f.compute()};
        ProviderContainer container;
        auto sub = container.listen(value, [](const AsyncValue<int>&, const AsyncValue<int>&) {});

        container.notifier(f.input).set(2); // a listened value restarts at once
        QCOMPARE(f.computations, 2);
        QCOMPARE(f.disposals, 1); // the first computation's build is over
        QVERIFY(container.read(value).isLoading());

        f.gates[0]->open(); // the older computation ends last-but-not-latest
        QVERIFY(container.read(value).isLoading());
        f.gates[1]->open();
        QCOMPARE(container.read(value).value(), 202);

        // An input change after a result shows loading, not the old result.
        container.notifier(f.input).set(3);
        QVERIFY(container.read(value).isLoading());
        QVERIFY(!container.read(value).isRefreshing());
    }

    void invalidateKeepsTheOldOutcomeUntilTheRepeatEnds_data() {
        QTest::addColumn<bool>("failFirst");
        QTest::newRow("after a value") << false;
        QTest::newRow("after an error") << true;
    }

    void invalidateKeepsTheOldOutcomeUntilTheRepeatEnds() {
        QFETCH(bool, failFirst);
        Fixture f;
        f.fail = failFirst;
        FutureProvider<int> value{f.compute()};
        ProviderContainer container;
        auto sub = container.listen(value, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
        f.gates[0]->open();
        QCOMPARE(container.read(value).hasError(), failFirst);

        f.fail = false;
        container.invalidate(value);
        QCOMPARE(f.disposals, 1);
        QCOMPARE(f.computations, 2);
        const AsyncValue<int> during = container.read(value);
        QVERIFY(during.isRefreshing());
        QVERIFY(!during.isLoading());
        QCOMPARE(during.hasError(), failFirst);
        if (!failFirst) QCOMPARE(during.value(), 101);

        f.gates[1]->open();
        const AsyncValue<int> after = container.read(value);
        QVERIFY(!after.isRefreshing());
        QCOMPARE(after.value(), 102);
    }

    // Invalidated while nothing listens, then an input changes before the next read: the old
    // result belongs to the old input, so the repeat shows loading. Without such a change (or
    // when a derived input recomputes to the same value) it shows the old result, refreshing.
    void inputChangeAfterAnUnwatchedInvalidate_data() {
        QTest::addColumn<int>("nextInput");
        QTest::addColumn<bool>("loading");
        QTest::newRow("input changed: loading") << 3 << true;
        QTest::newRow("input set to the same: refreshing") << 1 << false;
        QTest::newRow("derived input recomputes to the same: refreshing") << 5 << false;
    }
    void inputChangeAfterAnUnwatchedInvalidate() {
        QFETCH(int, nextInput);
        QFETCH(bool, loading);
        Fixture f;
        Provider<int> parity{[&f](Ref& ref) { return ref.watch(f.input) % 2; }};
        std::vector<std::unique_ptr<Gate>> gates;
        FutureProvider<int> value{[&](Ref& ref) -> QCoro::Task<int> {
            const int input = ref.watch(f.input);
            const int odd = ref.watch(parity);
            gates.push_back(std::make_unique<Gate>());
            co_await gates.back()->wait();
            co_return input * 10 + odd;
        }};
        // The derived row watches only the parity (5 and 1 are both odd).
        const bool derivedOnly = QByteArray(QTest::currentDataTag()).startsWith("derived");
        FutureProvider<int> parityOnly{[&](Ref& ref) -> QCoro::Task<int> {
            const int odd = ref.watch(parity);
            gates.push_back(std::make_unique<Gate>());
            co_await gates.back()->wait();
            co_return odd;
        }};
        FutureProvider<int>& watched = derivedOnly ? parityOnly : value;
        ProviderContainer container;

        QVERIFY(container.read(watched).isLoading());
        gates[0]->open();
        const int first = container.read(watched).value();

        container.invalidate(watched); // nothing listens: the repeat waits for the next read
        container.notifier(f.input).set(nextInput);
        const AsyncValue<int> during = container.read(watched);
        QCOMPARE(during.isLoading(), loading);
        QCOMPARE(during.isRefreshing(), !loading);
        if (!loading) QCOMPARE(during.value(), first);

        QCOMPARE(int(gates.size()), 2);
        gates[1]->open();
        const AsyncValue<int> after = container.read(watched);
        QVERIFY(!after.isRefreshing());
        QCOMPARE(after.value(), derivedOnly ? 1 : nextInput * 10 + nextInput % 2);
    }

    void autoDisposedWhenNothingWatches() {
        Fixture f;
        FutureProvider<int> check{f.compute(), Lifetime::AutoDispose};
        Provider<bool> hasUpdate{[&](Ref& ref) { return ref.watch(check).hasValue(); }};
        ProviderContainer container;

        auto sub = container.listen(check, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
        QCOMPARE(f.computations, 1);
        sub.cancel();
        QCOMPARE(f.disposals, 1);
        f.gates[0]->open(); // the dropped element's result goes nowhere

        auto again = container.listen(check, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
        QCOMPARE(f.computations, 2);
        QVERIFY(container.read(check).isLoading()); // a fresh element, nothing carried over

        // A watching value keeps it alive; once that stops watching, it goes.
        auto watcher = container.listen(hasUpdate, [](bool, bool) {});
        again.cancel();
        QCOMPARE(f.disposals, 1);
        f.gates[1]->open();
        QVERIFY(container.read(hasUpdate));
        watcher.cancel();
        container.invalidate(hasUpdate); // its build over, it watches nothing
        QCOMPARE(f.disposals, 2);
    }
};

QTEST_GUILESS_MAIN(TestStateAsync)
#include "test_state_async.moc"
