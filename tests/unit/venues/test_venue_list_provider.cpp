// The venue library in memory over a real venue database and journal in a temporary library: the
// list operations by name, loading and reloading with the library folder, the fuzzy search, the
// filters and display order, and which catches belong to a venue.
#include "venues/providers/venue_catches_provider.h"
#include "venues/providers/venue_list_provider.h"

#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "venues/services/venue_storage_service.h"

#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

// Lets the optional boundary be used as a column type in the test data tables.
Q_DECLARE_METATYPE(std::optional<QList<tarnwick::GeoPoint>>)

namespace {

// The log tag under which the venue list reports; the log checks below look for messages with this
// tag.
const QString kTag = QStringLiteral("VenueProvider");

QStringList names(const QList<VenuePtr>& venues) {
    QStringList out;
    for (const auto& v : venues) out << v->name;
    return out;
}
QStringList ids(const QList<CatchPtr>& catches) {
    QStringList out;
    for (const auto& c : catches) out << c->id;
    return out;
}

// Derives the id from the name with spaces turned into hyphens, so "Zander Pool" gets the id
// "Zander-Pool". Different names thus give different rows here; a test that needs the same name
// under another id calls makeVenue directly. The name is copied first because replace changes the
// string it is called on.
Venue venue(const QString& name, double lat = 53.0, double lng = -7.0) {
    return makeVenue(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')), name, lat, lng);
}

// A square of about 4.4 km by 3 km around (53.0, -7.0).
QList<GeoPoint> square() { return {{52.98, -7.02}, {52.98, -6.98}, {53.02, -6.98}, {53.02, -7.02}}; }

} // namespace

// Each test follows the same path: seed fills the storage on disk, a new ProviderContainer reads
// it as an application start would, and waitLoaded lets the loading finish before anything is
// checked. The storage services are shared instances that live longer than a test, while the
// container and its provider state belong to one test.
class TestVenueListProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;

    // Stores venues and catches as an earlier run would have, and points the settings at the library.
    void seed(const QList<Venue>& venues, const QList<CatchPtr>& catches = {}) {
        // Has to run before the container is created: the providers find the library through the
        // stored root path, and they load what is on disk at that time.
        auto& storage = VenueStorageService::instance();
        runTask(storage.configure(m_library->root()));
        for (const Venue& v : venues) runTask(storage.save(v));
        runTask(DatabaseService::instance().configure(m_library->root()));
        for (const CatchPtr& c : catches) runTask(DatabaseService::instance().saveCatch(c));
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());
    }
    // Settings loaded and the first loads of venues and catches done.
    void waitLoaded(ProviderContainer& c, int venues, int catches = 0) {
        // The loads are asynchronous, so these macros keep the event loop running until the
        // condition holds. Settings come first because they supply the library folder. The venue
        // count is that of the whole list, hidden ones included.
        QTRY_VERIFY(c.read(settingsProvider)->isLoaded);
        QTRY_COMPARE(c.read(venueListProvider)->size(), venues);
        QTRY_COMPARE(c.read(catchProvider)->size(), catches);
    }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
    }
    void cleanup() {
        m_library.reset();
        m_platform.reset();
        // Detaches the shared services from the library just deleted, so that the next test does
        // not start with its folder.
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
    }

    // Lower is better and -1 means no match. A substring scores its position; otherwise the
    // letters must appear in order and score 100 plus the characters skipped between them. For
    // "ldg" in "Lough Derg", five are skipped between L and D and two between D and g, giving 107.
    // In "xxLough" the two leading characters are free, and the two between L and g give 102.
    void fuzzyScore_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score");
        QTest::newRow("empty query") << "Lough Derg" << "" << 0;
        QTest::newRow("substring position") << "Lough Derg" << "derg" << 6;
        QTest::newRow("case ignored") << "Lough Derg" << "LOUGH" << 0;
        QTest::newRow("subsequence counts skips after the first match") << "Lough Derg" << "ldg" << 107;
        QTest::newRow("leading characters not counted") << "xxLough" << "lgh" << 102;
        QTest::newRow("order matters") << "Lough Derg" << "gl" << -1;
        QTest::newRow("longer than the text") << "Derg" << "dergs" << -1;
        QTest::newRow("empty text") << "" << "a" << -1;
        // The accented capital stands at position 5 and matches its lower-case form, so lowering
        // must cover more than ASCII.
        QTest::newRow("non-ASCII lowered too") << QStringLiteral("Loch \u00c9ireann") << QStringLiteral("\u00e9ir") << 5;
    }
    void fuzzyScore() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(int, score);
        QCOMPARE(venue_search::_fuzzyScore(text, query), score);
    }

    // Adds the venue's other texts to the score. A hit in the region or the type label costs 50 on
    // top of its position, so "clare" at the start of the region gives 50. When the query matches
    // no single text but each of its words is found somewhere, the score is 200; one word without
    // a match gives -1.
    void venueSearchScore_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score");
        // The type travels through the table as an int and is cast back in the test, which saves
        // declaring the enum as a column type.
        const int lake = int(VenueType::lake), river = int(VenueType::river);
        QTest::newRow("name first") << "Lough Derg" << "Tipperary" << lake << "derg" << 6;
        QTest::newRow("region plus 50") << "Inch Pond" << "Clare" << river << "clare" << 50;
        QTest::newRow("type label plus 50") << "Inch Pond" << "Clare" << lake << "lake" << 50;
        QTest::newRow("words over name and region") << "Lough Derg" << "Tipperary" << lake << "derg tipperary" << 200;
        QTest::newRow("nothing matches") << "Lough Derg" << "Tipperary" << lake << "zander" << -1;
        QTest::newRow("one word missing") << "Lough Derg" << "Tipperary" << river << "derg cork" << -1;
        // Name and region both match, at 0 and 50; the lowest score is the one that counts.
        QTest::newRow("best candidate wins") << "Clare Lake" << "Clare" << lake << "clare" << 0;
    }
    void venueSearchScore() {
        QFETCH(QString, name);
        QFETCH(QString, region);
        QFETCH(int, type);
        QFETCH(QString, query);
        QFETCH(int, score);
        Venue v = venue(name);
        v.region = region;
        v.type = VenueType(type);
        QCOMPARE(venue_search::_venueSearchScore(v, query), score);
    }

    void listOperationsGoByName() {
        seed({venue("Beta"), venue("Alpha")});
        ProviderContainer c;
        // Created before the first load so that its message is captured.
        LogCapture log;
        waitLoaded(c, 2);
        QCOMPARE(names(*c.read(venueListProvider)), (QStringList{"Alpha", "Beta"}));
        QVERIFY(log.contains(kTag, "Loaded 2 venues"));
        auto& list = c.notifier(venueListProvider);

        runTask(list.upsertVenue(venue("Zander Pool")));
        runTask(list.upsertVenue(venue("alpha")));
        // Sorting and matching are case-sensitive: "alpha" is a venue apart from "Alpha" and comes
        // after "Zander Pool", since capitals sort before small letters.
        QCOMPARE(names(*c.read(venueListProvider)), (QStringList{"Alpha", "Beta", "Zander Pool", "alpha"}));
        QVERIFY(log.contains(kTag, "Upserted venue: alpha"));

        // Same name, another id: replaced where it stands, no re-sorting; both rows stay on disk.
        Venue otherBeta = makeVenue("beta-2", "Beta", 54, -8);
        runTask(list.upsertVenue(otherBeta));
        const auto listed = *c.read(venueListProvider);
        QCOMPARE(names(listed), (QStringList{"Alpha", "Beta", "Zander Pool", "alpha"}));
        QCOMPARE(listed.at(1)->id, QStringLiteral("beta-2"));
        // Five rows: Alpha, Beta, beta-2, Zander Pool and alpha. The list shows four, because two
        // of the rows share the name Beta.
        QCOMPARE(runTask(VenueStorageService::instance().loadAll()).size(), 5);

        // updateVenue of an unknown name saves but lists nothing new.
        const VenueList before = c.read(venueListProvider);
        runTask(list.updateVenue(venue("Ghost")));
        // Compares addresses: the provider must still hold the very same list object, not an equal
        // copy. Keeping the old list in a variable rules out that a new one reuses its address.
        QCOMPARE(c.read(venueListProvider).get(), before.get());
        QVERIFY(log.contains(kTag, "Updated venue: Ghost"));
        // The update works on a copy; the listed record stays as it was until the provider
        // replaces it.
        Venue hiddenAlpha = *listed.at(0);
        hiddenAlpha.hidden = true;
        runTask(list.updateVenue(hiddenAlpha));
        QVERIFY(c.read(venueListProvider)->at(0)->hidden);

        runTask(list.deleteVenue("Beta"));
        QCOMPARE(names(*c.read(venueListProvider)), (QStringList{"Alpha", "Zander Pool", "alpha"}));
        QVERIFY(log.contains(kTag, "Deleted venue: Beta"));
        // Deletion goes by name, so both stored rows called Beta must be gone, including the one
        // the list no longer showed.
        for (const Venue& v : runTask(VenueStorageService::instance().loadAll())) QVERIFY(v.name != "Beta");
    }

    void loadsOnceQueuedAndReloadsOnlyForAnotherFolder() {
        seed({venue("First")});
        ProviderContainer c;
        LogCapture log;
        // The settings must be there first, so that the next read creates the venue list with the
        // folder already known.
        QTRY_VERIFY(c.read(settingsProvider)->isLoaded);
        // Made with a folder set: the load is queued, not run inside the read.
        QVERIFY(c.read(venueListProvider)->isEmpty());
        QTRY_COMPARE(names(*c.read(venueListProvider)), QStringList{"First"});

        auto& settings = c.notifier(settingsProvider);
        // Two settings calls that leave the folder as it is, one on another setting and one with
        // the same path. Neither may cause a second load.
        runTask(settings.setThemeMode(ThemeMode::dark));
        runTask(settings.setLibraryRootPath(m_library->root()));
        // Gives a wrongly queued reload the chance to run, so that the count below would notice
        // it.
        QCoreApplication::processEvents();
        QCOMPARE(log.count(kTag, "Loaded 1 venues"), 1);

        // A second library without venues; switching to it must empty the list through exactly one
        // more load.
        TempLibrary other;
        runTask(settings.setLibraryRootPath(other.root()));
        QTRY_VERIFY(c.read(venueListProvider)->isEmpty());
        QCOMPARE(log.count(kTag, "Loaded 0 venues"), 1);
    }

    void speciesAndRegionLists() {
        Venue a = venue("A");
        a.fishSpecies = {"pike", "Perch", "Pike"};
        a.region = "Clare";
        Venue b = venue("B");
        b.fishSpecies = {"Bream", "Perch"};
        b.region = "";
        seed({a, b});
        ProviderContainer c;
        waitLoaded(c, 2);
        // Species from all venues are merged without duplicates, so "Perch" appears once. Case
        // matters: "Pike" and "pike" stay two entries, and the capital comes first.
        QCOMPARE(c.read(venueFishSpeciesProvider), (QStringList{"Bream", "Perch", "Pike", "pike"}));
        // An empty region is kept as an entry of its own and sorts to the front.
        QCOMPARE(c.read(venueRegionsProvider), (QStringList{"", "Clare"}));
    }

    void filtersAndDisplayOrder() {
        // Three venues far apart; catches make Far the most recently fished, then Low.
        Venue top = venue("Top", 52.0, -9.0);
        top.ranking = 9;
        top.region = "Kerry";
        Venue low = venue("Low", 53.0, -7.0);
        low.ranking = 1;
        low.fishSpecies = {"Pike"};
        Venue far = venue("Far", 54.0, -8.0);
        far.ranking = 5;
        far.type = VenueType::river;
        Venue also = venue("Also", 55.0, -7.5);
        also.ranking = 5;
        Venue hidden = venue("Hidden", 51.8, -8.5);
        hidden.hidden = true;
        // Given the highest ranking and the newest catch of any venue, so it would come first in
        // every check if the hidden rule failed.
        hidden.ranking = 20;
        const QList<CatchPtr> catches{
            catchRecord("c-low").at(53.001, -7.0).on(DateTime::local(2024, 5, 1, 9)),
            catchRecord("c-far").at(54.0, -8.001).on(DateTime::local(2024, 6, 1, 9)),
            catchRecord("c-hidden").at(51.8, -8.5).on(DateTime::local(2024, 7, 1, 9)),
            // 3 km east of Top's centre: not Top's (2 km rule).
            catchRecord("c-top-3km").at(52.0, -8.956).on(DateTime::local(2024, 8, 1, 9)),
        };
        seed({top, low, far, also, hidden}, catches);
        ProviderContainer c;
        waitLoaded(c, 5, 4);
        const auto shown = [&c] { return names(*c.read(filteredVenuesProvider)); };

        // No search: recent venues first (Far, then Low), then ranking, equal ranking by name.
        QCOMPARE(shown(), (QStringList{"Far", "Low", "Top", "Also"}));
        // The recent list includes hidden venues; they are taken out later, when the display list
        // is built. The order follows the newest catch: July, June, May. The August catch would
        // put Top in front if it counted.
        QCOMPARE(names(*c.read(recentVenuesProvider)), (QStringList{"Hidden", "Far", "Low"}));
        // A query of spaces alone counts as no search and keeps the usual order.
        c.notifier(venueSearchQueryProvider).set("   ");
        QCOMPARE(shown(), (QStringList{"Far", "Low", "Top", "Also"}));

        c.notifier(venueShowHiddenProvider).set(true);
        QCOMPARE(shown(), (QStringList{"Hidden", "Far", "Low", "Top", "Also"}));
        c.notifier(venueShowHiddenProvider).set(false);

        c.notifier(venueWithCatchesFilterProvider).set(true);
        // Hidden has a catch too, but this filter does not bring it back. Each filter is cleared
        // again after its check, so a result comes from one filter at a time.
        QCOMPARE(shown(), (QStringList{"Far", "Low"}));
        c.notifier(venueWithCatchesFilterProvider).set(false);

        c.notifier(venueTypeFilterProvider).set(VenueType::river);
        QCOMPARE(shown(), QStringList{"Far"});
        c.notifier(venueTypeFilterProvider).set(std::nullopt);
        c.notifier(venueSpeciesFilterProvider).set(QStringLiteral("pike"));
        // The species filter needs the exact spelling: "pike" finds nothing although Low holds
        // "Pike".
        QCOMPARE(shown(), QStringList{});
        c.notifier(venueSpeciesFilterProvider).set(QStringLiteral("Pike"));
        QCOMPARE(shown(), QStringList{"Low"});
        c.notifier(venueSpeciesFilterProvider).set(std::nullopt);
        c.notifier(venueRegionFilterProvider).set(QStringLiteral("Kerry"));
        QCOMPARE(shown(), QStringList{"Top"});
        c.notifier(venueRegionFilterProvider).set(std::nullopt);

        // A search orders by score alone: "o" is at 1 in Low and Top, 100+ elsewhere.
        // A search orders by score alone, ranking and recent venues aside; the text is trimmed.
        c.notifier(venueSearchQueryProvider).set(" lo ");
        // Low contains "lo" at position 0. Also has the l and the o with one letter between them,
        // which gives 101, so it comes second. Far, although recently fished, does not match and
        // drops out.
        QCOMPARE(shown(), (QStringList{"Low", "Also"}));
        // Also 0, Far 1, then the two lakes by their type label (51 each), in list order.
        c.notifier(venueSearchQueryProvider).set("a");
        QCOMPARE(shown(), (QStringList{"Also", "Far", "Low", "Top"}));
    }

    // A catch belongs when it lies inside the boundary or when its distance from the centre,
    // rounded to whole kilometres, is at most 2. So 2.4 km still counts and 2.6 km does not. One
    // of the two is enough.
    void catchesBelongByBoundaryOrTwoKilometres_data() {
        QTest::addColumn<std::optional<QList<GeoPoint>>>("boundary");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<bool>("belongs");
        const std::optional<QList<GeoPoint>> none;
        const std::optional<QList<GeoPoint>> two = QList<GeoPoint>{{52.9, -7.1}, {53.1, -6.9}};
        const std::optional<QList<GeoPoint>> big = QList<GeoPoint>{{52.9, -7.3}, {52.9, -6.7}, {53.2, -6.7}, {53.2, -7.3}};
        QTest::newRow("1.8 km, no boundary") << none << 53.0 << -6.973 << true;
        QTest::newRow("2.4 km rounds to 2") << none << 53.0 << -6.964 << true;
        QTest::newRow("2.6 km rounds to 3") << none << 53.0 << -6.961 << false;
        // Two points enclose no area. The position lies between them, but more than 5 km from the
        // centre, so it does not belong.
        QTest::newRow("two points count as no boundary") << two << 53.05 << -6.95 << false;
        QTest::newRow("inside a boundary far from the centre") << big << 53.15 << -6.75 << true;
        // Just east of the square's edge at -6.98, yet about 1.7 km from the centre: a boundary
        // adds to the distance rule and does not replace it.
        QTest::newRow("outside the boundary but within 2 km") << std::optional<QList<GeoPoint>>(square()) << 53.0
                                                              << -6.975 << true;
        // A NaN latitude gives no distance to round, and the answer must be a plain false.
        QTest::newRow("no finite distance") << none << qQNaN() << -7.0 << false;
    }
    void catchesBelongByBoundaryOrTwoKilometres() {
        QFETCH(std::optional<QList<GeoPoint>>, boundary);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(bool, belongs);
        Venue v = makeVenue("v", "V", 53.0, -7.0, boundary);
        const CatchPtr c = catchRecord("c").at(lat, lng);
        QCOMPARE(catchBelongsToVenue(v, *c), belongs);
        // The index finds the same.
        const CatchPositionIndex index(std::make_shared<const QList<CatchPtr>>(QList<CatchPtr>{c}));
        // The index has to agree with the direct check in both directions, finding the catch when
        // it belongs and leaving it out when it does not.
        QCOMPARE(index.catchesOf(v).size(), belongs ? 1 : 0);
    }

    void venueCatchesKeepListOrderAndFollowTheCatchList() {
        const Venue lough = makeVenue("l", "Lough", 53.0, -7.0, square());
        seed({lough}, {catchRecord("b").at(53.01, -7.01).on(DateTime::local(2024, 6, 1)),
                       catchRecord("far").at(54.0, -7.0),
                       catchRecord("a").at(53.0, -7.0).on(DateTime::local(2024, 5, 1))});
        ProviderContainer c;
        waitLoaded(c, 1, 3);
        const VenuePtr listed = c.read(venueListProvider)->first();
        // Optional, so that a listener that was never called differs from one that received an
        // empty list.
        std::optional<QStringList> seen;
        // The subscription also keeps this per-venue entry alive; without a watcher it would be
        // dropped between the reads.
        auto sub = c.listen(venueCatchesProvider(listed), [&seen](const CatchList&, const CatchList& next) { seen = ids(*next); });
        QCOMPARE(ids(*c.read(venueCatchesProvider(listed))), (QStringList{"b", "a"}));
        runTask(c.notifier(catchProvider).removeCatch("b"));
        QCOMPARE(ids(*c.read(venueCatchesProvider(listed))), QStringList{"a"});
        // The listener receives the shortened list, so a view that only listens stays correct
        // without reading again.
        QCOMPARE(seen, std::optional<QStringList>(QStringList{"a"}));
    }

    void filterAndSort() {
        // The first two catches are an hour apart across the turn of the month, at 00:30 on 1 June
        // and 23:30 on 31 May local time. Taking the month from a shifted time could put one of
        // them in the wrong month.
        const QList<CatchPtr> catches{
            catchRecord("june-early").on(DateTime::local(2024, 6, 1, 0, 30)).species("Pike").weight(1200).method("Lure"),
            catchRecord("may").on(DateTime::local(2024, 5, 31, 23, 30)).species("Pike").weight(3000).method("Fly"),
            catchRecord("july").on(DateTime::local(2024, 7, 2)).species("perch"),
            catchRecord("plain").on(DateTime::local(2024, 6, 20)),
        };
        using std::nullopt;
        // Shortens the calls below; nullopt in a position means that filter is off.
        const auto run = [&](std::optional<QString> method, std::optional<int> month, VenueCatchSort sort,
                             std::optional<QString> species) {
            return ids(filterAndSortVenueCatches(catches, method, month, sort, species));
        };
        QCOMPARE(run(nullopt, 6, VenueCatchSort::mostRecent, nullopt), (QStringList{"plain", "june-early"}));
        QCOMPARE(run(nullopt, nullopt, VenueCatchSort::mostRecent, QStringLiteral("pike")), QStringList{});
        QCOMPARE(run(QStringLiteral("Fly"), nullopt, VenueCatchSort::mostRecent, nullopt), QStringList{"may"});
        const QStringList heaviest = run(nullopt, nullopt, VenueCatchSort::heaviest, nullopt);
        QCOMPARE(heaviest.mid(0, 2), (QStringList{"may", "june-early"}));
        // The two catches without a weight come last, but their order between themselves is left
        // open, hence the comparison as a set.
        QCOMPARE(QSet<QString>(heaviest.begin() + 2, heaviest.end()), (QSet<QString>{"july", "plain"}));
        QCOMPARE(run(nullopt, nullopt, VenueCatchSort::mostRecent, nullopt),
                 (QStringList{"july", "plain", "june-early", "may"}));
    }

    void speciesAndMethodListsOfAVenue() {
        seed({venue("V")}, {catchRecord("1").at(53, -7).species("Pike").method("Lure"),
                            catchRecord("2").at(53, -7).species("perch").method(""),
                            catchRecord("3").at(53, -7).species("Pike"), catchRecord("4").at(53, -7)});
        ProviderContainer c;
        waitLoaded(c, 1, 4);
        const VenuePtr v = c.read(venueListProvider)->first();
        auto keep = c.listen(venueCatchSpeciesListProvider(v), [](const QStringList&, const QStringList&) {});
        // "Pike" is listed once although two catches have it, the catch without a species adds
        // nothing, and the capital sorts before "perch".
        QCOMPARE(c.read(venueCatchSpeciesListProvider(v)), (QStringList{"Pike", "perch"}));
        // An empty method is left out just like a missing one.
        QCOMPARE(c.read(venueCatchMethodsListProvider(v)), QStringList{"Lure"});
        // Sort order and species filter are set once for all venues, not per venue, and the
        // filtered list combines both. Neither Pike catch has a weight, so sorting by weight
        // leaves them in list order.
        c.notifier(venueCatchSortProvider).set(VenueCatchSort::heaviest);
        c.notifier(venueCatchSpeciesFilterProvider).set(QStringLiteral("Pike"));
        QCOMPARE(ids(*c.read(filteredVenueCatchesProvider(v))), (QStringList{"1", "3"}));
    }

    void perVenueEntriesAreDroppedWhenUnwatched() {
        seed({venue("V")}, {catchRecord("1").at(53, -7)});
        ProviderContainer c;
        waitLoaded(c, 1, 1);
        const VenuePtr v = c.read(venueListProvider)->first();
        // A weak pointer watches the computed list without keeping it alive, which makes its
        // release visible.
        std::weak_ptr<const QList<CatchPtr>> first;
        {
            auto sub = c.listen(venueCatchesProvider(v), [](const CatchList&, const CatchList&) {});
            const CatchList held = c.read(venueCatchesProvider(v));
            first = held;
            // While something watches the entry, a second read returns the same object and
            // computes nothing again.
            QCOMPARE(c.read(venueCatchesProvider(v)).get(), held.get());
        }
        // Nothing watches the entry any more: it is gone, and a new read computes afresh.
        QVERIFY(first.expired());
        QCOMPARE(c.read(venueCatchesProvider(v))->size(), 1);
    }

    // The My Venues grid keeps its place only when a catch change that leaves the list as it was
    // hands out the very same list; a change that reorders it hands out a new one.
    void catchChangesKeepTheShownListWhenItStaysTheSame() {
        Venue near = venue("Near", 53.0, -7.0);
        near.ranking = 1;
        Venue other = venue("Other", 54.0, -8.0);
        // Ranked above Near, so Near comes first only because of its catch. That makes the final
        // change of order visible.
        other.ranking = 2;
        seed({near, other}, {catchRecord("at-near").at(53.001, -7.0).on(DateTime::local(2024, 5, 1, 9))});
        ProviderContainer c;
        waitLoaded(c, 2, 1);
        // Counts calls to the listener, which must stay at zero until the order really changes.
        int told = 0;
        auto sub = c.listen(filteredVenuesProvider, [&told](const VenueList&, const VenueList&) { ++told; });
        const VenueList first = c.read(filteredVenuesProvider);
        const VenueList recent = c.read(recentVenuesProvider);
        QCOMPARE(names(*first), (QStringList{"Near", "Other"}));
        auto& catches = c.notifier(catchProvider);

        struct Step {
            const char* what;
            CatchPtr record;
            bool added;
        };
        // Copies the listed catch, so the record keeps its id and position and differs in weight
        // alone; the one already in the list stays untouched.
        CatchPtr weighed = std::make_shared<Catch>(*c.read(catchProvider)->first());
        weighed->weightGrams = 1800;
        // The steps build on one another. The far catch is the newest of all but belongs to no
        // venue, the 2023 catch does not change Near's newest date, and a weight has no say in the
        // order.
        const QList<Step> unchanged{
            {"a catch far from every venue", catchRecord("far").at(51.5, -10.0).on(DateTime::local(2024, 6, 1, 9)), true},
            {"an older catch at the recent venue", catchRecord("older").at(53.0, -7.001).on(DateTime::local(2023, 1, 1, 9)), true},
            {"the recent venue's catch weighed", weighed, false},
        };
        for (const Step& step : unchanged) {
            if (step.added) {
                runTask(catches.addCatch(step.record));
            } else {
                catches.updateCatchInState(step.record);
            }
            // Comparing shared pointers compares identity, so an equal list in a new object would
            // fail here.
            QVERIFY2(c.read(recentVenuesProvider) == recent, step.what);
            QVERIFY2(c.read(filteredVenuesProvider) == first, step.what);
            QVERIFY2(told == 0, step.what);
        }
        // A newer catch at Other puts it first: a new list, and the listener is told.
        runTask(catches.addCatch(catchRecord("at-other").at(54.0, -8.001).on(DateTime::local(2024, 7, 1, 9))));
        QCOMPARE(names(*c.read(filteredVenuesProvider)), (QStringList{"Other", "Near"}));
        // Exactly one call for one change: the three earlier steps told the listener nothing, and
        // the new order is reported once.
        QCOMPARE(told, 1);
    }
};

QTEST_GUILESS_MAIN(TestVenueListProvider)
#include "test_venue_list_provider.moc"
