/*
 * Runs the venue data-access object against a database in a new temporary directory for each test,
 * so no stored row passes from one test to the next. Writes go in through the DAO, and their
 * effects are read back through its queries or straight from the tables. Much of the checking
 * concerns one rule: a venue row and its bounding box are written, moved and deleted together, the
 * box carrying the row's rowid as its id. The DAO's calls yield tasks, which runTask completes
 * before the next check.
 */
#include "venues/data/venues_dao.h"

#include "core/sql/sql_database.h"
#include "support/run_task.h"
#include "support/venue_fixtures.h"
#include "venues/data/venue_database.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Sorting frees the comparison from the order rows come back in. Duplicates stay in the list, so a
// venue returned twice still fails it.
QStringList idsOf(const QList<Venue>& venues) {
    QStringList ids;
    for (const Venue& v : venues) ids << v.id;
    ids.sort();
    return ids;
}

} // namespace

class TestVenuesDao : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir so that it is destroyed first, while the directory holding its file
    // still exists.
    std::unique_ptr<VenueDatabase> m_db;
    VenuesDao& dao() { return m_db->venuesDao(); }
    SqlDatabase& sql() { return m_db->connection(); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = VenueDatabase::forPath(m_dir->path() + QStringLiteral("/venue.db"));
    }
    // Qt Test calls this after each test and each data row. The database goes here; the old
    // directory goes when the next init() replaces m_dir.
    void cleanup() { m_db.reset(); }

    // The unrelated venue "x" gives the tables a second entry, so the checks must pick out the
    // right box by rowid.
    void upsertOfAStoredIdKeepsTheRowidAndMovesTheBox() {
        runTask(dao().upsert(makeVenue(QStringLiteral("x"), QStringLiteral("Other"), 50, -5)));
        Venue v = makeVenue(QStringLiteral("v"), QStringLiteral("Old name"), 53, -7, QList<GeoPoint>{{53.2, -6.8}});
        v.publishedVersion = 3;
        v.hidden = true;
        runTask(dao().upsert(v));
        const auto rowid = rowidOf(sql(), QStringLiteral("v"));

        Venue moved = makeVenue(QStringLiteral("v"), QStringLiteral("New name"), 54, -8, QList<GeoPoint>{{53.9, -8.3}});
        runTask(dao().upsert(moved));

        QCOMPARE(rowidOf(sql(), QStringLiteral("v")), rowid);
        QCOMPARE(countRows(sql(), QStringLiteral("venues")), 2);
        const QList<StoredBox> boxes = readBoxes(sql());
        QCOMPARE(boxes.size(), 2);
        // The order of the boxes is not assumed: with exactly two, the one wanted is the last if
        // it isn't the first. The next check still confirms the id.
        const StoredBox box = boxes.first().id == *rowid ? boxes.first() : boxes.last();
        QCOMPARE(box.id, *rowid);
        // The box spans centre and boundary: 54 and 53.9 give the latitudes, -8 and -8.3 the
        // longitudes. Covering is asked for, not equality, which leaves room for a stored box
        // slightly larger than the exact one.
        QVERIFY(boxCovers(box.box, VenueBox{53.9, 54, -8.3, -8}));
        // Every column is replaced, the cleared ones included.
        const Venue stored = runTask(dao().findInBounds(54, -8, 54, -8)).first();
        QCOMPARE(stored.name, QStringLiteral("New name"));
        QVERIFY(!stored.hidden);
        QVERIFY(!stored.publishedVersion);
    }

    void aRefusedUpsertWritesNeitherRowNorBox() {
        Venue bad = makeVenue(QStringLiteral("v"), QStringLiteral("V"), 53, -7);
        // Three letters are refused here, and a single letter in the batch test below.
        bad.country = QStringLiteral("IRL");
        QVERIFY_THROWS_EXCEPTION(SqlInvalidDataError, runTask(dao().upsert(bad)));
        QCOMPARE(countRows(sql(), QStringLiteral("venues")), 0);
        QCOMPARE(countRows(sql(), QStringLiteral("venues_rtree")), 0);
    }

    void upsertManyOfNothingRunsNoStatement() {
        QStringList statements;
        sql().setStatementListener([&](const QString& s) { statements << s; });
        runTask(dao().upsertMany({}));
        QVERIFY2(statements.isEmpty(), qPrintable(statements.join(QLatin1Char('\n'))));
        // Stronger than an empty statement list: the connection opens on first use, and an empty
        // batch must not even cause that.
        QVERIFY(!sql().isOpen());
    }

    void oneBadVenueRefusesTheWholeBatch() {
        QList<Venue> venues;
        for (int i = 0; i < 5; ++i)
            venues << makeVenue(QStringLiteral("v%1").arg(i), QStringLiteral("V%1").arg(i), 53 + i * 0.1, -7);
        // Index 3 of 5 puts three valid venues ahead of the bad one, so writing row by row until
        // the failure would be noticed.
        venues[3].country = QStringLiteral("I");
        QStringList statements;
        sql().setStatementListener([&](const QString& s) { statements << s; });
        QVERIFY_THROWS_EXCEPTION(SqlInvalidDataError, runTask(dao().upsertMany(venues)));
        // Rules out inserting and then rolling back, which the zero counts below could not tell
        // from checking the whole batch first.
        for (const QString& s : statements) QVERIFY2(!s.contains(QLatin1String("INSERT")), qPrintable(s));
        QCOMPARE(countRows(sql(), QStringLiteral("venues")), 0);
        QCOMPARE(countRows(sql(), QStringLiteral("venues_rtree")), 0);
    }

    void upsertManyKeepsTheLastOfOneId() {
        runTask(dao().upsertMany({
            makeVenue(QStringLiteral("a"), QStringLiteral("First"), 53, -7),
            makeVenue(QStringLiteral("b"), QStringLiteral("B"), 52, -6),
            makeVenue(QStringLiteral("a"), QStringLiteral("Second"), 51, -9),
        }));
        QCOMPARE(countRows(sql(), QStringLiteral("venues")), 2);
        const QList<StoredBox> boxes = readBoxes(sql());
        QCOMPARE(boxes.size(), 2);
        // Arguments run north, east, south, west. Equal opposite sides shrink the query to a
        // single point, which still matches because edges count as inside.
        const QList<Venue> atSecond = runTask(dao().findInBounds(51, -9, 51, -9));
        QCOMPARE(atSecond.size(), 1);
        QCOMPARE(atSecond.first().name, QStringLiteral("Second"));
        // The first "a" stood at this point; a hit would mean its box had outlived the
        // replacement.
        QVERIFY(runTask(dao().findInBounds(53, -7, 53, -7)).isEmpty());
    }

    void deleteByNameRemovesEveryRowOfExactlyThatName() {
        runTask(dao().upsertMany({
            makeVenue(QStringLiteral("a"), QStringLiteral("North Lake"), 53, -7),
            makeVenue(QStringLiteral("b"), QStringLiteral("North Lake"), 54, -8),
            makeVenue(QStringLiteral("c"), QStringLiteral("north lake"), 55, -9),
        }));
        // A name that matches nothing is no error and leaves all three rows in place.
        runTask(dao().deleteByName(QStringLiteral("Unknown")));
        QCOMPARE(countRows(sql(), QStringLiteral("venues")), 3);

        runTask(dao().deleteByName(QStringLiteral("North Lake")));

        QCOMPARE(idsOf(runTask(dao().getAll())), QStringList{QStringLiteral("c")});
        const QList<StoredBox> boxes = readBoxes(sql());
        QCOMPARE(boxes.size(), 1);
        // Two boxes gone is not enough; the survivor must be the one belonging to "c", whose name
        // differs only in case.
        QCOMPARE(boxes.first().id, *rowidOf(sql(), QStringLiteral("c")));
    }

    // Query box north 53.5, east -6.0, south 53.0, west -7.0.
    void findInBoundsUsesTheBoxes_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QList<GeoPoint>>("boundary");
        QTest::addColumn<bool>("found");
        QTest::newRow("centre inside") << 53.2 << -6.5 << QList<GeoPoint>{} << true;
        QTest::newRow("centre on the north edge") << 53.5 << -6.5 << QList<GeoPoint>{} << true;
        QTest::newRow("centre on the south-west corner") << 53.0 << -7.0 << QList<GeoPoint>{} << true;
        // Centre and boundary point give longitudes -6.0 to -5.5, sharing only the edge at -6.0
        // with the query.
        QTest::newRow("box touching the east edge")
            << 53.2 << -5.5 << QList<GeoPoint>{{53.3, -6.0}} << true;
        // The centre at 53.8 lies north of 53.5, but the point at 53.4 stretches the box down into
        // the query.
        QTest::newRow("known only by its boundary")
            << 53.8 << -6.5 << QList<GeoPoint>{{53.4, -6.6}, {53.9, -6.4}} << true;
        // The box runs from 52 to 55 and -8 to -5, so none of its corners falls inside the query.
        // A test of corners alone would miss it.
        QTest::newRow("box spanning the query box")
            << 52.0 << -8.0 << QList<GeoPoint>{{55.0, -5.0}} << true;
        QTest::newRow("north of it") << 53.6 << -6.5 << QList<GeoPoint>{} << false;
        QTest::newRow("boundary short of it")
            << 53.8 << -6.5 << QList<GeoPoint>{{53.6, -6.6}} << false;
        QTest::newRow("east of it") << 53.2 << -5.9 << QList<GeoPoint>{} << false;
    }
    void findInBoundsUsesTheBoxes() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QList<GeoPoint>, boundary);
        QFETCH(bool, found);
        // An empty list in the table stands for a venue with no boundary, passed on as an absent
        // optional.
        std::optional<QList<GeoPoint>> points;
        if (!boundary.isEmpty()) points = boundary;
        runTask(dao().upsert(makeVenue(QStringLiteral("t"), QStringLiteral("T"), latitude, longitude, points)));
        // Lies outside the query in every row, so a search returning everything fails even where
        // "t" is expected.
        runTask(dao().upsert(makeVenue(QStringLiteral("far"), QStringLiteral("Far"), 10, 10)));

        const QList<Venue> result = runTask(dao().findInBounds(53.5, -6.0, 53.0, -7.0));
        QCOMPARE(idsOf(result), found ? QStringList{QStringLiteral("t")} : QStringList{});
    }

    void allIdsAndVersionsGivesAbsentVersions() {
        Venue versioned = makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7);
        versioned.publishedVersion = 4;
        runTask(dao().upsertMany({versioned, makeVenue(QStringLiteral("b"), QStringLiteral("B"), 52, -6)}));
        QMap<QString, std::optional<qint64>> got;
        for (const IdAndVersion& e : runTask(dao().allIdsAndVersions())) got.insert(e.id, e.version);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.value(QStringLiteral("a")), std::optional<qint64>(4));
        // value() also gives an empty optional for a missing key, so the size check above is
        // needed to show that a second entry came back.
        QCOMPARE(got.value(QStringLiteral("b")), std::optional<qint64>());
    }

    void migrationMarkIsSetOnce() {
        QCOMPARE(runTask(dao().getMigrationState()), std::optional<QString>());
        runTask(dao().setMigrationState());
        // The repeat must neither fail nor add a second row.
        runTask(dao().setMigrationState());
        QCOMPARE(runTask(dao().getMigrationState()), std::optional<QString>(QStringLiteral("done")));
        QCOMPARE(countRows(sql(), QStringLiteral("migration_states")), 1);
    }
};

QTEST_GUILESS_MAIN(TestVenuesDao)
#include "test_venues_dao.moc"
