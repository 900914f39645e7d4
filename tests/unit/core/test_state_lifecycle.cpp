// Holders and families: lazy creation, creation that makes and publishes, listening, invalidate of
// one element or of a whole family, and what a disposed holder may still do.

#include "core/state/provider_container.h"

#include <QtTest>

using namespace tarnwick;

namespace {

class CounterNotifier : public Notifier<int> {
public:
    explicit CounterNotifier(Ref& ref, int start = 0) : Notifier(ref, start) {}
    void add(int n) { setState(state() + n); }
};

// Keeps the last value of another holder it listens to, as the journal holders follow settings.
class FollowerNotifier : public Notifier<QStringList> {
public:
    explicit FollowerNotifier(Ref& ref) : Notifier(ref, {}) {}
    // Builds a new list from the current state and hands it to setState, so each entry is
    // published as a change of the whole value.
    void note(const QString& entry) { setState(state() + QStringList{entry}); }
};

using YearMonth = std::pair<int, int>;

} // namespace

class TestStateLifecycle : public QObject {
    Q_OBJECT
private slots:
    // The made counter counts factory runs, so it shows both that creation waits for the first
    // read and that later reads and notifier calls reuse the holder.
    void holderIsMadeOnceOnFirstUse() {
        int made = 0;
        NotifierProvider<CounterNotifier> counter{[&](Ref& ref) {
            ++made;
            return std::make_shared<CounterNotifier>(ref, 7);
        }};
        ProviderContainer container;
        QCOMPARE(made, 0);
        QCOMPARE(container.read(counter), 7);
        CounterNotifier& holder = container.notifier(counter);
        // The addresses are compared, not the values: both calls must give the same object. That
        // is why add(1) through holder shows up in the next read as 7 + 1 = 8.
        QCOMPARE(&container.notifier(counter), &holder);
        holder.add(1);
        QCOMPARE(container.read(counter), 8);
        QCOMPARE(made, 1);

        ProviderContainer other; // each container has its own elements
        // Still 7 although the first container's counter stands at 8. This read runs the factory
        // again and raises made to 2, so the check of made has to come before it.
        QCOMPARE(other.read(counter), 7);
    }

    void creationMayMakeOthersAndPublish() {
        // The source publishes while it is being made (a load whose first part runs at once).
        NotifierProvider<CounterNotifier> source{[](Ref& ref) {
            auto holder = std::make_shared<CounterNotifier>(ref, 1);
            // Publishes before the factory has returned: 1 + 41 = 42, and 42 is the first value
            // the follower can read.
            holder->add(41);
            return holder;
        }};
        NotifierProvider<FollowerNotifier> follower{[&](Ref& ref) {
            auto holder = std::make_shared<FollowerNotifier>(ref);
            // The lambda holds a plain pointer to the holder. It stays valid because listening set
            // up through ref ends when the element that owns the holder is disposed.
            ref.listen(source, [h = holder.get()](int previous, int next) {
                h->note(QString::number(previous) + QStringLiteral("->") + QString::number(next));
            });
            // Only "start 42" is expected afterwards. The step from 1 to 42 happens while the
            // source is being made and must not reach the listener as an entry of its own.
            holder->note(QStringLiteral("start ") + QString::number(ref.read(source)));
            return holder;
        }};
        ProviderContainer container;

        int followerChanges = 0;
        // The returned subscription has to be kept in a variable, since destroying it ends the
        // listening.
        auto onFollower = container.listen(follower, [&](const QStringList&, const QStringList&) { ++followerChanges; });
        QCOMPARE(container.read(follower), QStringList{QStringLiteral("start 42")});
        QCOMPARE(followerChanges, 0); // listening does not fire at once

        // One call runs through two holders: the source goes from 42 to 43, the follower's
        // listener notes "42->43", and that note is itself a publication, which onFollower counts
        // once.
        container.notifier(source).add(1);
        QCOMPARE(container.read(follower), (QStringList{QStringLiteral("start 42"), QStringLiteral("42->43")}));
        QCOMPARE(followerChanges, 1);
    }

    void valueReadBeforeAPublicationDuringABuildIsNotKept() {
        // No factory is given, so the holder is made from the Ref alone and start takes its
        // default of 0.
        NotifierProvider<CounterNotifier> counter;
        Provider<int> bumping{[&](Ref& ref) {
            const int seen = ref.watch(counter);
            // In the first build seen is 0, the counter becomes 5 and the stale 0 is returned. The
            // second read must build again, now with seen at 5. The condition keeps that build
            // from publishing once more, so the value settles at 5.
            if (seen == 0) ref.notifier(counter).add(5); // publishes into what it just watched
            return seen;
        }};
        ProviderContainer container;
        container.read(bumping);
        QCOMPARE(container.read(bumping), 5);
    }

    void listenersAreToldInSubscriptionOrderUntilCancelled() {
        NotifierProvider<CounterNotifier> counter;
        NotifierProvider<CounterNotifier> echo;
        ProviderContainer container;

        QStringList calls;
        auto first = container.listen(counter, [&](int previous, int next) {
            calls << QStringLiteral("first %1->%2").arg(previous).arg(next);
            // The echo goes from 0 to 2 while the counter's listeners are still being told. The
            // expected order puts "echo 2" after "second 0->2", so a nested publication waits
            // until the current one has reached all its listeners.
            container.notifier(echo).add(next); // a publication from inside a notification
        });
        auto second = container.listen(counter, [&](int previous, int next) {
            calls << QStringLiteral("second %1->%2").arg(previous).arg(next);
        });
        auto onEcho = container.listen(echo, [&](int, int next) { calls << QStringLiteral("echo %1").arg(next); });
        QVERIFY(calls.isEmpty());

        container.notifier(counter).add(2);
        QCOMPARE(calls, (QStringList{QStringLiteral("first 0->2"), QStringLiteral("second 0->2"), QStringLiteral("echo 2")}));

        calls.clear();
        first.cancel();
        QVERIFY(!first.active());
        {
            // The move hands the listening over to moved, whose scope now decides how long it
            // lasts. The add inside the block is heard as "second 2->3"; the one after it takes
            // the counter to 4 with nobody listening.
            Subscription moved = std::move(second);
            container.notifier(counter).add(1);
        } // destroyed: listening ends
        container.notifier(counter).add(1);
        QCOMPARE(calls, QStringList{QStringLiteral("second 2->3")});
    }

    void aFailingListenerDoesNotStopThePublication() {
        NotifierProvider<CounterNotifier> counter;
        ProviderContainer container;
        int told = 0;
        // Registered ahead of the counting listener, because listeners are told in subscription
        // order. Only then does told == 1 show that the exception did not cut the round short.
        auto failing = container.listen(counter, [](int, int) { throw StateError(QStringLiteral("listener bug")); });
        auto other = container.listen(counter, [&](int, int) { ++told; });
        container.notifier(counter).add(1); // logged, not raised to the publisher
        QCOMPARE(told, 1);
        QCOMPARE(container.read(counter), 1);
    }

    void invalidatedHolderIsDisposedAndMadeAfresh() {
        NotifierProvider<CounterNotifier> settings;
        int made = 0;
        int disposed = 0;
        QList<int> heardBy;
        NotifierProvider<CounterNotifier> journal{[&](Ref& ref) {
            // A copy of the count is kept for this build. The listener below captures it by value
            // and so reports which build it belongs to; a reference to made would give 2 for both
            // holders.
            const int generation = ++made;
            auto holder = std::make_shared<CounterNotifier>(ref, 0);
            ref.onDispose([&] { ++disposed; });
            ref.listen(settings, [&heardBy, generation](int, int) { heardBy.append(generation); });
            return holder;
        }};
        Provider<int> doubled{[&](Ref& ref) { return ref.watch(journal) * 2; }};
        ProviderContainer container;

        CounterNotifier& old = container.notifier(journal);
        old.add(5);
        QCOMPARE(container.read(doubled), 10);
        QList<QPair<int, int>> told;
        // Subscribed after add(5), so the step from 0 to 5 is not in told and the only pair
        // expected is the one caused by invalidate.
        auto onJournal = container.listen(journal, [&](int previous, int next) { told.append({previous, next}); });

        // With a listener attached the holder is made again without waiting for a read: nothing
        // reads journal between this call and the check that made is 2.
        container.invalidate(journal);
        QCOMPARE(disposed, 1);
        QVERIFY(!old.mounted());
        QVERIFY_THROWS_EXCEPTION(StateError, old.add(1));
        // The listener is told of the fresh holder's value; the watcher recomputes on its read.
        QCOMPARE(made, 2);
        QCOMPARE(told, (QList<QPair<int, int>>{{5, 0}}));
        QCOMPARE(container.read(doubled), 0);
        QVERIFY(&container.notifier(journal) != &old);

        container.notifier(settings).add(1); // only the fresh holder still listens
        QCOMPARE(heardBy, QList<int>{2});
    }

    void invalidateOneKeyOrTheWholeFamily() {
        QStringList made;
        QStringList disposed;
        NotifierProviderFamily<CounterNotifier, QString> perVenue{[&](Ref& ref, const QString& name) {
            made << name;
            // The name is captured by value because the callback runs long after the factory's
            // reference parameter has gone.
            ref.onDispose([&disposed, name] { disposed << name; });
            // The start value is the length of the key, 7 for "Lough A" and 4 for "Derg", so a
            // fresh holder can be told from one that has been added to.
            return std::make_shared<CounterNotifier>(ref, int(name.size()));
        }};
        QList<YearMonth> computedMonths;
        ProviderFamily<int, YearMonth> monthCode{[&](Ref& ref, const YearMonth& month) {
            computedMonths << month;
            // For June 2024 this is 202400 + 6 + 8 = 202414 while the "Lough A" counter stands at
            // 8. Watching it ties every computed month to that one key.
            return month.first * 100 + month.second + ref.watch(perVenue(QStringLiteral("Lough A")));
        }};
        ProviderContainer container;

        QCOMPARE(container.read(perVenue(QStringLiteral("Lough A"))), 7);
        container.notifier(perVenue(QStringLiteral("Lough A"))).add(1);
        QCOMPARE(container.read(perVenue(QString(QStringLiteral("Lough ")) + QStringLiteral("A"))), 8); // same key, by value
        QCOMPARE(container.read(perVenue(QStringLiteral("Derg"))), 4);
        QCOMPARE(container.read(monthCode({2024, 6})), 202414);
        QCOMPARE(container.read(monthCode({2024, 7})), 202415);
        // A repeated read of an unchanged month comes from the stored value, so computedMonths
        // stays at two entries.
        QCOMPARE(container.read(monthCode({2024, 6})), 202414);
        QCOMPARE(computedMonths.size(), 2);

        container.invalidate(perVenue(QStringLiteral("Lough A")));
        QCOMPARE(disposed, QStringList{QStringLiteral("Lough A")});
        QCOMPARE(container.read(perVenue(QStringLiteral("Derg"))), 4); // untouched
        // The fresh "Lough A" holder is back at 7, hence 202406 + 7 = 202413.
        QCOMPARE(container.read(monthCode({2024, 6})), 202413);    // watcher told, fresh holder

        container.notifier(perVenue(QStringLiteral("Derg"))).add(10);
        container.invalidate(perVenue);
        QCOMPARE(disposed.size(), 3);
        // The first entry comes from the single-key invalidate and is skipped. The other two are
        // compared as a set, so the order in which a family disposes its elements is left open.
        QCOMPARE(QSet<QString>(disposed.begin() + 1, disposed.end()),
                 (QSet<QString>{QStringLiteral("Lough A"), QStringLiteral("Derg")}));
        QCOMPARE(container.read(perVenue(QStringLiteral("Derg"))), 4);

        // June was computed before too, but only July is read after the invalidate, so July alone
        // is recomputed: 202407 + 7 = 202414.
        computedMonths.clear();
        container.invalidate(monthCode);
        QCOMPARE(container.read(monthCode({2024, 7})), 202414);
        QCOMPARE(computedMonths, QList<YearMonth>{YearMonth(2024, 7)});
    }

    void cyclesAndMisuseAreStateErrors() {
        // Declared empty and filled in after loop exists, so that the body can watch the very
        // provider it computes. It must be assigned before the first read, as calling an empty
        // std::function throws.
        std::function<int(Ref&)> selfReading;
        Provider<int> loop{[&](Ref& ref) { return selfReading(ref); }};
        selfReading = [&](Ref& ref) { return ref.watch(loop) + 1; };
        NotifierProvider<CounterNotifier> counter;
        NotifierProvider<CounterNotifier> watchingHolder{[&](Ref& ref) {
            ref.watch(counter); // holders read or listen
            return std::make_shared<CounterNotifier>(ref);
        }};
        ProviderContainer container;
        // Both errors surface at the read that starts the build; declaring the providers raises
        // nothing.
        QVERIFY_THROWS_EXCEPTION(StateError, container.read(loop));
        QVERIFY_THROWS_EXCEPTION(StateError, container.read(watchingHolder));
    }
};

QTEST_GUILESS_MAIN(TestStateLifecycle)
#include "test_state_lifecycle.moc"
