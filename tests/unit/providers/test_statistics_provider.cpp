// Statistics and suggestions as derived values over the real catch and settings holders: their
// values follow the catch list, and each is computed again only when one of its inputs publishes.

#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "providers/suggestion_providers.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/run_task.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

// Exercises the statistics and suggestion providers through a real container, changing their
// inputs only through the catch and settings notifiers. Each test starts with a fresh platform and
// container, so no catch carries over from one test to the next. A test changes an input, runs
// that task, and then reads the derived values, listens for changes, or compares the address of
// the held data. The address tells a recomputed value from one that is merely equal.
class TestStatisticsProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    // Created after the platform and released before it, so the platform is there for the
    // container's whole life.
    std::unique_ptr<ProviderContainer> m_container;

    // Usable only between init and cleanup, as the pointer is empty outside them.
    ProviderContainer& c() { return *m_container; }
    // The reads that follow a call rely on the new catch already being in the list.
    void addCatch(const CatchPtr& record) { runTask(c().notifier(catchProvider).addCatch(record)); }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_container = std::make_unique<ProviderContainer>();
    }
    void cleanup() {
        m_container.reset();
        m_platform.reset();
    }

    void emptyLog() {
        QVERIFY(c().read(catchesBySpeciesProvider)->isEmpty());
        QVERIFY(c().read(pbBySpeciesProvider)->isEmpty());
        QVERIFY(c().read(speciesStatsProvider)->isEmpty());
        // An empty id must be answered with no, not treated as a match for a best that does not
        // exist.
        QVERIFY(!c().read(isCatchPbProvider(QString())));
        QCOMPARE(c().read(rigSuggestionsProvider),
                 (QStringList{"Carolina rig", "Drop shot", "Hair rig", "Ledger", "Paternoster", "Waggler"}));
    }

    void personalBestFollowsTheCatches() {
        addCatch(catchRecord("a").species("Pike").weight(2000).on(DateTime::local(2024, 5, 1, 9)));
        addCatch(catchRecord("b").species("Pike").weight(2000).on(DateTime::local(2024, 5, 2, 9)));
        QVERIFY(c().read(isCatchPbProvider(QStringLiteral("a"))));
        QVERIFY(!c().read(isCatchPbProvider(QStringLiteral("b"))));

        // Collects each new answer told for a, so an unwanted notification shows up as an extra
        // element.
        QList<bool> toldA;
        auto subscription = c().listen(isCatchPbProvider(QStringLiteral("a")), [&toldA](bool, bool next) { toldA.append(next); });
        addCatch(catchRecord("c").species("Pike").method("Lure").on(DateTime::local(2024, 5, 3, 9)));
        QCOMPARE(toldA, QList<bool>{}); // the bests changed object, not the answer
        // This catch is dated before all the others yet takes the best by half a unit: weight
        // decides, not date. The answer for a turns to no exactly once.
        addCatch(catchRecord("d").species("Pike").weight(2000.5).on(DateTime::local(2024, 4, 1, 9)));
        QCOMPARE(toldA, QList<bool>{false});
        QVERIFY(c().read(isCatchPbProvider(QStringLiteral("d"))));

        const SpeciesStatsList stats = c().read(speciesStatsProvider);
        QCOMPARE(stats->size(), 1);
        QCOMPARE(stats->first().catchCount, 4);
        QCOMPARE(stats->first().heaviest->id, QStringLiteral("d"));
        // Only one of the four catches names a method, and that is enough to make it the top one.
        QCOMPARE(stats->first().topMethod, std::optional<QString>(QStringLiteral("Lure")));
        const CatchesBySpeciesPtr bySpecies = c().read(catchesBySpeciesProvider);
        const QList<CatchPtr>* pike = bySpecies->value(QStringLiteral("Pike"));
        // The look-up gives a pointer, so it is checked before use; a failed check leaves the test
        // at once.
        QVERIFY(pike);
        QCOMPARE(pike->size(), 4);
        // Newest goes by the date of the catch, not by when it was added: d was added last but is
        // dated April, so c of 3 May comes first.
        QCOMPARE(pike->first()->id, QStringLiteral("c"));
    }

    // Values are held until an input publishes: reading again gives the very object held.
    void recomputedOnlyWhenAnInputPublishes() {
        // Loading the settings finishes later and publishes. Waiting for it here keeps that from
        // replacing the species suggestions midway and upsetting the address comparisons below.
        QTRY_VERIFY(c().read(settingsProvider)->isLoaded);
        addCatch(catchRecord("a").species("Pike").method("feeder"));
        const auto bests = c().read(pbBySpeciesProvider);
        const auto stats = c().read(speciesStatsProvider);
        const QStringList methods = c().read(methodSuggestionsProvider);
        const QStringList species = c().read(speciesSuggestionsProvider);
        // Small letters sort after capitals, so the method from the catch ends up last.
        QCOMPARE(methods.last(), QStringLiteral("feeder"));
        QVERIFY(species.contains(QStringLiteral("Pike")));
        QCOMPARE(c().read(pbBySpeciesProvider).get(), bests.get());
        QCOMPARE(c().read(speciesStatsProvider).get(), stats.get());

        // Another setting: nothing recomputed.
        runTask(c().notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        // Copies of a Qt list share one buffer until one is changed, so an equal address means the
        // held list was returned. Keeping the earlier copy alive also stops a new list from
        // landing at the same address.
        QCOMPARE(c().read(speciesSuggestionsProvider).constData(), species.constData());
        QCOMPARE(c().read(methodSuggestionsProvider).constData(), methods.constData());

        // The home country: the species suggestions only.
        runTask(c().notifier(settingsProvider).setHomeCountry(QStringLiteral("XX")));
        const QStringList otherSpecies = c().read(speciesSuggestionsProvider);
        // A different buffer proves the list was built again, whatever its contents.
        QVERIFY(otherSpecies.constData() != species.constData());
        QVERIFY(otherSpecies.contains(QStringLiteral("Pike")));
        QCOMPARE(c().read(methodSuggestionsProvider).constData(), methods.constData());
        QCOMPARE(c().read(pbBySpeciesProvider).get(), bests.get());

        // A catch: all of them.
        addCatch(catchRecord("b").species("Perch"));
        QVERIFY(c().read(pbBySpeciesProvider).get() != bests.get());
        QVERIFY(c().read(speciesStatsProvider).get() != stats.get());
        // The new catch has no method, so the suggestions read the same as before; only the
        // address can show that they were recomputed.
        QVERIFY(c().read(methodSuggestionsProvider).constData() != methods.constData());
        QVERIFY(c().read(speciesSuggestionsProvider).contains(QStringLiteral("Perch")));
    }
};

QTEST_GUILESS_MAIN(TestStatisticsProvider)
#include "test_statistics_provider.moc"
