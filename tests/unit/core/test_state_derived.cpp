// Derived values: lazy recomputation after a change, publication rules, dependencies collected
// afresh, a consistent view for listeners, and selections.

#include "core/state/provider_container.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

using IntList = std::shared_ptr<const QList<int>>;

// Every call allocates a new object, so two lists with equal content still have different
// pointers.
IntList listOf(QList<int> values) {
    return std::make_shared<const QList<int>>(std::move(values));
}

// A state record without value equality, held by shared pointer like the settings.
struct Prefs {
    QString theme = QStringLiteral("system");
    QString units = QStringLiteral("metric");
};
using PrefsPtr = std::shared_ptr<const Prefs>;

// The state is replaced, never edited in place: each setter copies the current record, changes one
// field and publishes the copy under a new pointer. That new pointer is what marks the change, and
// the copy carries the other fields over.
class PrefsNotifier : public Notifier<PrefsPtr> {
public:
    explicit PrefsNotifier(Ref& ref) : Notifier(ref, std::make_shared<const Prefs>()) {}
    void setTheme(const QString& theme) {
        Prefs next = *state();
        next.theme = theme;
        setState(std::make_shared<const Prefs>(next));
    }
    void setUnits(const QString& units) {
        Prefs next = *state();
        next.units = units;
        setState(std::make_shared<const Prefs>(next));
    }
    // Publishes the given pointer without copying, so a test can offer the object that is already
    // current.
    void republish(PrefsPtr same) { setState(std::move(same)); }
};

// A record held by value and without ==: every publication is a new value.
struct Record {
    int n = 0;
};

} // namespace

// The compute lambdas count their own runs, which makes caching visible. They capture providers
// and counters by reference, so these are declared before the container and outlive it.
class TestStateDerived : public QObject {
    Q_OBJECT
private slots:
    void recomputedOnReadAfterAChangeOnly() {
        StateProvider<int> source{1};
        int computations = 0;
        Provider<int> doubled{[&](Ref& ref) {
            ++computations;
            return ref.watch(source) * 2;
        }};
        ProviderContainer container;

        // Creating the provider and the container runs nothing; the first read computes, and the
        // second is served from the kept result.
        QCOMPARE(computations, 0);
        QCOMPARE(container.read(doubled), 2);
        QCOMPARE(container.read(doubled), 2);
        QCOMPARE(computations, 1);

        container.notifier(source).set(5);
        QCOMPARE(computations, 1); // marked, not yet computed
        QCOMPARE(container.read(doubled), 10);
        QCOMPARE(computations, 2);

        container.notifier(source).set(5); // equal plain value: nothing changed
        QCOMPARE(container.read(doubled), 10);
        QCOMPARE(computations, 2);
    }

    void sharedValuesCompareByIdentityRecordsAlwaysDiffer() {
        const IntList first = listOf({1, 2});
        StateProvider<IntList> list{first};
        StateProvider<Record> record{Record{}};
        int listComputations = 0;
        int recordComputations = 0;
        Provider<int> size{[&](Ref& ref) {
            ++listComputations;
            return int(ref.watch(list)->size());
        }};
        Provider<int> recordValue{[&](Ref& ref) {
            ++recordComputations;
            return ref.watch(record).n;
        }};
        ProviderContainer container;
        container.read(size);
        container.read(recordValue);

        container.notifier(list).set(first); // the same object
        container.read(size);
        QCOMPARE(listComputations, 1);

        // Comparing shared pointers compares addresses, not lists, so size runs again although the
        // result is 2 both times.
        container.notifier(list).set(listOf({1, 2})); // equal content, another object
        container.read(size);
        QCOMPARE(listComputations, 2);

        container.notifier(record).set(Record{}); // no ==: a new value every time
        container.read(recordValue);
        QCOMPARE(recordComputations, 2);
    }

    void dependenciesAreCollectedAtEveryComputation() {
        StateProvider<bool> useFirst{true};
        StateProvider<int> first{1};
        StateProvider<int> second{2};
        int computations = 0;
        Provider<int> chosen{[&](Ref& ref) {
            ++computations;
            // Only one branch is evaluated, so the first run depends on useFirst and first, and
            // the run after the switch on useFirst and second.
            return ref.watch(useFirst) ? ref.watch(first) : ref.watch(second);
        }};
        ProviderContainer container;
        QCOMPARE(container.read(chosen), 1);

        container.notifier(useFirst).set(false);
        QCOMPARE(container.read(chosen), 2);
        QCOMPARE(computations, 2);

        // Had the old dependency survived the switch, this would cause a third computation.
        container.notifier(first).set(100); // no longer watched
        QCOMPARE(container.read(chosen), 2);
        QCOMPARE(computations, 2);

        container.notifier(second).set(3);
        QCOMPARE(container.read(chosen), 3);
        QCOMPARE(computations, 3);
    }

    void derivedReturningItsInputKeepsDownstreamQuiet() {
        StateProvider<IntList> list{listOf({1, 2, 3})};
        // Starts without a value, which the filter treats as no minimum.
        StateProvider<std::optional<int>> minimum;
        StateProvider<bool> strict{false}; // watched, but only matters with a minimum
        Provider<IntList> filtered{[&](Ref& ref) {
            const IntList all = ref.watch(list);
            // Watched before the early return on purpose. Moved below it, strict would not be a
            // dependency while there is no minimum, and setting it would no longer make filtered
            // recompute.
            const bool isStrict = ref.watch(strict);
            const auto floor = ref.watch(minimum);
            if (!floor) return all; // the very input object
            QList<int> kept;
            for (int v : *all) {
                if (isStrict ? v > *floor : v >= *floor) kept.append(v);
            }
            return listOf(kept);
        }};
        int downstream = 0;
        Provider<int> count{[&](Ref& ref) {
            ++downstream;
            return int(ref.watch(filtered)->size());
        }};
        ProviderContainer container;

        QCOMPARE(container.read(filtered).get(), container.read(list).get());
        QCOMPARE(container.read(count), 3);

        // The unchanged pointer stops the change at filtered, so downstream stays at 1.
        container.notifier(strict).set(true); // filtered recomputes to the same object
        QCOMPARE(container.read(count), 3);
        QCOMPARE(downstream, 1);

        // strict is still true, so only values above 2 stay: 3 alone, giving a count of 1. With
        // the non-strict comparison, 2 would stay as well.
        container.notifier(minimum).set(2);
        QCOMPARE(container.read(count), 1);
        QCOMPARE(downstream, 2);
    }

    void listenersSeeNoHalfUpdatedMix() {
        StateProvider<int> a{1};
        Provider<int> tenfold{[&](Ref& ref) { return ref.watch(a) * 10; }};
        // The source reaches sum directly and through tenfold. Going from 1 to 2 must take sum
        // from 1 + 10 = 11 to 2 + 20 = 22; a mix of new a and old tenfold would show as 12.
        Provider<int> sum{[&](Ref& ref) { return ref.watch(a) + ref.watch(tenfold); }};
        ProviderContainer container;

        QList<QPair<int, int>> seen;
        int sumSeenFromSource = 0;
        auto onSum = container.listen(sum, [&](int previous, int next) { seen.append({previous, next}); });
        // Reads sum from inside the listener of its own source, where a stale result would be
        // easiest to catch.
        auto onSource = container.listen(a, [&](int, int) { sumSeenFromSource = container.read(sum); });

        container.notifier(a).set(2);
        // One entry means one notification, even though sum has two paths to the source. The extra
        // parentheses keep the commas of the type and the braces from splitting the macro
        // arguments.
        QCOMPARE(seen, (QList<QPair<int, int>>{{11, 22}}));
        QCOMPARE(sumSeenFromSource, 22);
    }

    void selectTellsOnlyWhenTheSelectedPartChanges() {
        NotifierProvider<PrefsNotifier> prefs;
        int computations = 0;
        Provider<QString> themeLabel{[&](Ref& ref) {
            ++computations;
            // Watches just the theme text, so the label depends on that string and not on the
            // record around it.
            return QStringLiteral("Theme: ") + ref.watch(prefs.select([](const PrefsPtr& p) { return p->theme; }));
        }};
        ProviderContainer container;
        QCOMPARE(container.read(themeLabel), QStringLiteral("Theme: system"));

        QStringList themes;
        int recordChanges = 0;
        auto onTheme = container.listen(prefs.select([](const PrefsPtr& p) { return p->theme; }),
                                        [&](const QString& previous, const QString& next) {
                                            themes << previous + QStringLiteral("->") + next;
                                        });
        auto onRecord = container.listen(prefs, [&](const PrefsPtr&, const PrefsPtr&) { ++recordChanges; });

        auto& holder = container.notifier(prefs);
        // Publishes a new record with the same theme: the listener on the whole record fires,
        // while the selection compares equal and neither the label nor the theme listener reacts.
        holder.setUnits(QStringLiteral("imperial"));
        QCOMPARE(container.read(themeLabel), QStringLiteral("Theme: system"));
        QCOMPARE(computations, 1);
        QVERIFY(themes.isEmpty());
        QCOMPARE(recordChanges, 1);

        // The theme differs now, so both listeners fire and the label is computed a second time.
        holder.setTheme(QStringLiteral("dark"));
        QCOMPARE(container.read(themeLabel), QStringLiteral("Theme: dark"));
        QCOMPARE(computations, 2);
        QCOMPARE(themes, QStringList{QStringLiteral("system->dark")});

        // The count of 2 comes from the units and theme changes above; this publication adds
        // nothing.
        holder.republish(holder.state()); // the same object: nobody is told
        QCOMPARE(recordChanges, 2);
        // Also shows that setTheme kept the units set before it.
        QCOMPARE(container.read(prefs.select([](const PrefsPtr& p) { return p->units; })), QStringLiteral("imperial"));
    }
};

QTEST_GUILESS_MAIN(TestStateDerived)
#include "test_state_derived.moc"
