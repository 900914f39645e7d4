// The point-of-interest holders over a real journal database: one holder per venue name loaded
// when made, the shared tag filter, the tag list, and invalidation of the whole family.

#include "core/sql/sql_error.h"
#include "core/state/provider_container.h"
#include "providers/poi_provider.h"
#include "services/database_service.h"
#include "support/journal_builders.h"
#include "support/run_task.h"
#include "support/temp_library.h"

#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace tarnwick;

// Lets the list of points travel as a column value: addColumn and QFETCH pass values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<tarnwick::PoiPtr>)

namespace {
// Takes the ids in list order, so a comparison with it checks the order of the points as well as
// which ones are there.
QStringList ids(const QList<PoiPtr>& points) {
    QStringList all;
    for (const PoiPtr& p : points) all.append(p->id);
    return all;
}
const QString kLough = QStringLiteral("Lough A");
const QString kRiver = QStringLiteral("River B");
} // namespace

// Each test saves its rows through the DatabaseService singleton, then makes its own
// ProviderContainer and reads the providers from it. Rows meant to be in a holder's first list
// have to be saved before the first read or notifier call for that venue, because that call makes
// the holder and loads it.
class TestPoiProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<TempLibrary> m_library;

private slots:
    // Qt Test runs this before each test function and each data row, so rows saved by one test are
    // not seen by the next.
    void init() {
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        // The service is shared by the whole process; pointing it at the new folder is what
        // separates the tests.
        runTask(DatabaseService::instance().configure(m_library->root()));
    }
    // The service stays configured for the removed folder until the next init, so nothing may use
    // the journal in between.
    void cleanup() { m_library.reset(); }

    void collectPoiTags_data() {
        QTest::addColumn<QList<PoiPtr>>("points");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<PoiPtr>{} << QStringList{};
        // Both points have "b", which is listed once. "Parking" comes first because 'P' (0x50) is
        // below 'a' (0x61); an order that ignores case would put it last.
        QTest::newRow("union, each once, code-unit order")
            << QList<PoiPtr>{poiRecord("1", kLough, {"b", "a"}), poiRecord("2", kLough, {"c", "b", "Parking"})}
            << QStringList{"Parking", "a", "b", "c"};
        QTest::newRow("point without tags") << QList<PoiPtr>{poiRecord("1", kLough, {})} << QStringList{};
    }
    void collectPoiTags() {
        QFETCH(QList<PoiPtr>, points);
        QFETCH(QStringList, expected);
        // The namespace has to be written out: inside the class the slot of the same name hides
        // the free function.
        QCOMPARE(tarnwick::collectPoiTags(points), expected);
    }

    void filterPoisByTags_data() {
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty filter: both") << QStringList{} << QStringList{"1", "2"};
        QTest::newRow("only c") << QStringList{"c"} << QStringList{"2"};
        QTest::newRow("shared b") << QStringList{"b"} << QStringList{"1", "2"};
        // One matching tag is enough: point 1 has "a", point 2 has "c". The result follows the
        // points, not the filter, which becomes an unordered set anyway.
        QTest::newRow("a or c, list order") << QStringList{"c", "a"} << QStringList{"1", "2"};
        // A filter that matches nothing gives an empty list, unlike an empty filter, which keeps
        // all points.
        QTest::newRow("tag no point has") << QStringList{"z"} << QStringList{};
        QTest::newRow("case matters") << QStringList{"A"} << QStringList{};
    }
    void filterPoisByTags() {
        QFETCH(QStringList, filter);
        QFETCH(QStringList, expected);
        const PoiList points = std::make_shared<const QList<PoiPtr>>(
            QList<PoiPtr>{poiRecord("1", kLough, {"a", "b"}), poiRecord("2", kLough, {"b", "c"})});
        const PoiList kept = tarnwick::filterPoisByTags(points, QSet<QString>(filter.cbegin(), filter.cend()));
        QCOMPARE(ids(*kept), expected);
        // Without a filter the very same list object comes back. A copy with equal ids would pass
        // the comparison above but fail here.
        if (filter.isEmpty()) QCOMPARE(kept.get(), points.get());
    }

    void holdersPerVenueAndSharedFilter() {
        runTask(DatabaseService::instance().savePoi(poiRecord("s1", kLough, {"a", "b"})));
        runTask(DatabaseService::instance().savePoi(poiRecord("s2", kLough, {"b", "c"})));
        runTask(DatabaseService::instance().savePoi(poiRecord("r1", kRiver, {"c"})));
        ProviderContainer container;

        QCOMPARE(ids(*container.read(venuePoiProvider(kLough))), (QStringList{"s1", "s2"}));
        QCOMPARE(ids(*container.read(venuePoiProvider(kRiver))), QStringList{"r1"});
        QCOMPARE(container.notifier(venuePoiProvider(kLough)).venueName(), kLough);
        QCOMPARE(container.read(venuePoiTagsProvider(kLough)), (QStringList{"a", "b", "c"}));
        // With the filter still empty, the filtered provider hands on the holder's own list, so
        // the two pointers are equal.
        QCOMPARE(container.read(filteredVenuePoiProvider(kLough)).get(), container.read(venuePoiProvider(kLough)).get());

        // One filter serves all venues: "c" leaves s2 of s1 and s2 at the first venue, and keeps
        // r1 at the second.
        container.notifier(poiTagFilterProvider).set({QStringLiteral("c")});
        QCOMPARE(ids(*container.read(filteredVenuePoiProvider(kLough))), QStringList{"s2"});
        QCOMPARE(ids(*container.read(filteredVenuePoiProvider(kRiver))), QStringList{"r1"});
        container.notifier(poiTagFilterProvider).set({QStringLiteral("a")});
        QCOMPARE(ids(*container.read(filteredVenuePoiProvider(kRiver))), QStringList{});
    }

    void addAndRemoveGoThroughTheDatabase() {
        ProviderContainer container;
        auto& lough = container.notifier(venuePoiProvider(kLough));
        QVERIFY(container.read(venuePoiProvider(kRiver))->isEmpty()); // made now, loaded now only
        int told = 0;
        auto subscription = container.listen(venuePoiTagsProvider(kLough), [&told](const QStringList&, const QStringList&) { ++told; });

        const PoiPtr point = poiRecord("", kLough, {"spot"});
        runTask(lough.addPoi(point));
        // The point was made with an empty id; adding it writes the new id into this same shared
        // record, which the checks below rely on.
        QVERIFY(!point->id.isEmpty());
        // Another venue's name on the point is not checked against the holder's.
        const PoiPtr stray = poiRecord("", kRiver, {"parking"});
        runTask(lough.addPoi(stray));
        QCOMPARE(ids(*container.read(venuePoiProvider(kLough))), (QStringList{point->id, stray->id}));
        QCOMPARE(container.read(venuePoiTagsProvider(kLough)), (QStringList{"parking", "spot"}));
        // One call for each add, as each changes the tags: none, then "spot", then "parking" and
        // "spot". Attaching the listener made no call.
        QCOMPARE(told, 2);
        QCOMPARE(ids(runTask(DatabaseService::instance().getPoisForVenue(kLough))), QStringList{point->id});
        // The river's holder is not reloaded: the stray point is stored under its name but not listed.
        QCOMPARE(ids(runTask(DatabaseService::instance().getPoisForVenue(kRiver))), QStringList{stray->id});
        QVERIFY(container.read(venuePoiProvider(kRiver))->isEmpty());

        runTask(lough.removePoi(point->id));
        QCOMPARE(ids(*container.read(venuePoiProvider(kLough))), QStringList{stray->id});
        // The holder still lists the stray point, but the database finds nothing for this venue,
        // since that row is stored under the other name.
        QVERIFY(runTask(DatabaseService::instance().getPoisForVenue(kLough)).isEmpty());
    }

    // A failed database step reaches the caller and leaves the list as it was.
    void failedDatabaseStepLeavesTheList() {
        runTask(DatabaseService::instance().savePoi(poiRecord("s1", kLough, {"a"})));
        ProviderContainer container;
        auto& lough = container.notifier(venuePoiProvider(kLough));
        // Keeping this pointer holds the old list alive, so no new list can reuse its address and
        // the pointer comparisons below prove that the list was not replaced.
        const PoiList before = container.read(venuePoiProvider(kLough));
        QCOMPARE(ids(*before), QStringList{"s1"});

        // Another connection drops the table under the open journal.
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(m_library->appPath(QStringLiteral("journal.db")));
        QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
        // Outside a transaction SQLite commits the drop at once, so the service's next statement
        // on the table fails.
        QCOMPARE(sqlite3_exec(db, "DROP TABLE pois", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        QVERIFY_THROWS_EXCEPTION(SqlError, runTask(lough.addPoi(poiRecord("", kLough, {"b"}))));
        QCOMPARE(container.read(venuePoiProvider(kLough)).get(), before.get());
        QVERIFY_THROWS_EXCEPTION(SqlError, runTask(lough.removePoi(QStringLiteral("s1"))));
        QCOMPARE(container.read(venuePoiProvider(kLough)).get(), before.get());
    }

    // Clearing all data invalidates the whole family: every venue's holder is made afresh and
    // loads the now empty table; listeners stay attached.
    void wholeFamilyInvalidation() {
        runTask(DatabaseService::instance().savePoi(poiRecord("s1", kLough, {"a"})));
        runTask(DatabaseService::instance().savePoi(poiRecord("r1", kRiver, {"c"})));
        ProviderContainer container;
        // Both holders have to exist with a row each before the clearing; otherwise the empty
        // lists below would prove nothing about invalidation.
        QCOMPARE(container.read(venuePoiProvider(kLough))->size(), 1);
        QCOMPARE(container.read(venuePoiProvider(kRiver))->size(), 1);
        PoiList told;
        // Listens to the filtered list, not the holder itself, so the change also has to pass
        // through the provider derived from it.
        auto subscription = container.listen(filteredVenuePoiProvider(kLough), [&told](const PoiList&, const PoiList& next) { told = next; });
        auto* before = &container.notifier(venuePoiProvider(kLough));

        // The table is emptied before the invalidation because a new holder loads when made and
        // would otherwise pick up the old rows.
        runTask(DatabaseService::instance().clearAll());
        // Passing the family without a venue name covers the holders of both venues.
        container.invalidate(venuePoiProvider);

        QVERIFY(container.read(venuePoiProvider(kLough))->isEmpty());
        QVERIFY(container.read(venuePoiProvider(kRiver))->isEmpty());
        QVERIFY(container.read(filteredVenuePoiProvider(kLough))->isEmpty());
        // The pointer starts null, so this tells a call with an empty list from no call at all.
        QVERIFY(told && told->isEmpty()); // the listener stayed attached and was told
        QVERIFY(!before->mounted());
        QVERIFY(&container.notifier(venuePoiProvider(kLough)) != before);
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestPoiProvider)
#include "test_poi_provider.moc"
