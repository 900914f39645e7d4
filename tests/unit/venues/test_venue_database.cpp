/*
 * Exercises the venue store against real SQLite files in a temporary folder. The tests go in
 * through VenueDatabase::forPath and the venues DAO, then look underneath with plain SQL on the
 * same connection to see what was stored. Opening is lazy: the file, its schema and an upgrade
 * come with the first statement, so some tests depend on which call comes first. Files of other
 * versions are prepared by writeFileOfVersion, which goes round VenueDatabase and closes its
 * connection before the test opens the path.
 */
#include "venues/data/venue_database.h"
#include "venues/data/venues_dao.h"

#include "core/sql/sql_database.h"
#include "exceptions/exceptions.h"
#include "support/run_task.h"
#include "support/venue_fixtures.h"

#include <QTemporaryDir>
#include "core/sql/sql_error.h"
#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarnwick;
using namespace tarnwick::testing;

Q_DECLARE_METATYPE(std::optional<QList<GeoPoint>>)
Q_DECLARE_METATYPE(tarnwick::VenueBox)

namespace {

// Writes an older file through the SQL layer itself: `version` recorded, `create` run on it.
void writeFileOfVersion(const QString& path, int version, const std::function<void(SqlDatabase&)>& create) {
    SqlDatabase db(path, SqlMigration{version, create, {}});
    // Without a statement here nothing would be created, and the test would open a missing file
    // instead of an old one.
    db.userVersion(); // the first statement runs the creation step
    db.close();
}

// Writes the row without the DAO, so it also works on a version 1 file that has no box index yet.
// The same column list builds the SQL and the parameters, which keeps placeholders and values in
// step.
void insertVenueRow(SqlDatabase& db, const Venue& venue) {
    const SqlColumnValues columns = venueToCompanion(venue).toColumns();
    QList<SqlValue> params;
    for (const auto& c : columns) params.append(c.second);
    db.execute(VenuesTable::tableSchema().insertSql(columns), params);
}

// SQLite lists indexes and the internal tables of an R*Tree here as well, so callers test for the
// names they need rather than compare the whole list.
QStringList schemaNames(SqlDatabase& db) {
    QStringList names;
    for (const SqlRow& row : db.select(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")))
        names << row.text(QStringLiteral("name"));
    return names;
}

} // namespace

class TestVenueDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString dbPath() const { return m_dir->path() + QStringLiteral("/venue.db"); }

private slots:
    // Qt Test runs this before every test function and every data row, so each row starts in a
    // fresh folder with no database file.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // A VenueBox reads lowest latitude, highest latitude, lowest longitude, highest longitude. The
    // centre is part of the box: for centre (53, -7) and the single point (53.5, -7.5) the box is
    // 53 to 53.5 and -7.5 to -7.
    void bboxForVenue_data() {
        QTest::addColumn<std::optional<QList<GeoPoint>>>("boundary");
        QTest::addColumn<VenueBox>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no boundary") << std::optional<QList<GeoPoint>>() << VenueBox{53, 53, -7, -7};
        QTest::newRow("empty boundary") << std::optional<QList<GeoPoint>>(QList<GeoPoint>{}) << VenueBox{53, 53, -7, -7};
        QTest::newRow("one point") << std::optional<QList<GeoPoint>>({{53.5, -7.5}}) << VenueBox{53, 53.5, -7.5, -7};
        // All points lie north-east of the centre, so the low corner stays at (53, -7) and only
        // the high sides move, to 53.4 and -6.5.
        QTest::newRow("wholly north-east of the centre")
            << std::optional<QList<GeoPoint>>({{53.2, -6.9}, {53.4, -6.5}, {53.3, -6.8}}) << VenueBox{53, 53.4, -7, -6.5};
        QTest::newRow("around the centre")
            << std::optional<QList<GeoPoint>>({{52.9, -7.1}, {53.1, -6.9}}) << VenueBox{52.9, 53.1, -7.1, -6.9};
        // Coordinates count one by one: the second point still raises the highest latitude to 53.1
        // although its longitude is NaN.
        QTest::newRow("a NaN never widens") << std::optional<QList<GeoPoint>>({{nan, nan}, {53.1, nan}})
                                            << VenueBox{53, 53.1, -7, -7};
    }
    void bboxForVenue() {
        QFETCH(std::optional<QList<GeoPoint>>, boundary);
        QFETCH(VenueBox, expected);
        // The qualifier is needed because this slot has the same name and would hide the function
        // under test.
        QCOMPARE(tarnwick::bboxForVenue(makeVenue(QStringLiteral("v"), QStringLiteral("V"), 53, -7, boundary)), expected);
    }

    void everyFieldSurvivesTheDatabase() {
        auto db = VenueDatabase::forPath(dbPath());
        Venue v = makeVenue(QStringLiteral("id-1"), QStringLiteral("Lough Ree"), 53.5, -7.98,
                            QList<GeoPoint>{{53.4, -8.0}, {53.6, -7.9}, {53.5, -7.95}});
        v.type = VenueType::estuary;
        v.region = QStringLiteral("Westmeath");
        // Holds both kinds of quote, which would break the statement or the text if values were
        // pasted into SQL instead of bound.
        v.description = QStringLiteral("It's \"big\"");
        v.fishSpecies = {QStringLiteral("Pike"), QStringLiteral("Perch")};
        v.hidden = true;
        v.visibility = VenueVisibility::shared;
        v.publishedBy = QStringLiteral("Ann");
        v.publishedAt = DateTime::utc(2024, 5, 6, 7, 8, 9, 654);
        v.publishedVersion = 7;
        v.isDownloaded = true;
        v.imagePaths = {QStringLiteral("a.jpg")};
        v.ranking = 42;
        runTask(db->venuesDao().upsert(v));

        const QList<Venue> all = runTask(db->venuesDao().getAll());
        QCOMPARE(all.size(), 1);
        const Venue& r = all.first();
        // Comparing the JSON dumps checks all the fields toJson writes in one go. The expected
        // copy differs from the input in one place: the 654 milliseconds of publishedAt are lost
        // in storage.
        QCOMPARE(r.toJson().dump(), [&] {
            Venue expected = v;
            expected.publishedAt = DateTime::utc(2024, 5, 6, 7, 8, 9); // whole seconds
            return expected.toJson().dump();
        }());
        QVERIFY(r.publishedAt->isUtc());
    }

    void aVenueWithoutOptionalValuesReadsBackWithout() {
        auto db = VenueDatabase::forPath(dbPath());
        const Venue v = makeVenue(QStringLiteral("id-2"), QStringLiteral("Plain"), 52, -8);
        runTask(db->venuesDao().upsert(v));
        const Venue r = runTask(db->venuesDao().getAll()).first();
        QVERIFY(!r.boundaryPoints && !r.publishedAt && !r.publishedBy && !r.publishedVersion);
        // Looks at the column itself: a missing boundary must be stored as NULL, not as JSON text
        // that merely reads back as nothing.
        QVERIFY(db->connection().select(QStringLiteral("SELECT 1 FROM venues WHERE boundary_points_json IS NULL")).size() == 1);
    }

    void storedRowsAreReadStrictly_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");
        // Whole numbers are valid coordinates; the second point must come back as 54.0 and -7.0.
        QTest::newRow("integer boundary") << "boundary_points_json" << "[[53,-6],[54,-7]]" << true;
        QTest::newRow("capital type") << "type" << "Lake" << false;
        QTest::newRow("unknown visibility") << "visibility" << "public" << false;
        QTest::newRow("species not texts") << "fish_species_json" << "[1]" << false;
        QTest::newRow("species not JSON") << "fish_species_json" << "[pike" << false;
        QTest::newRow("images not an array") << "image_paths_json" << "{}" << false;
        QTest::newRow("boundary point not numbers") << "boundary_points_json" << "[[\"a\",1]]" << false;
        QTest::newRow("boundary point of one number") << "boundary_points_json" << "[[53]]" << false;
    }
    // Stores a valid venue first, then overwrites one column with SQL, because the DAO would not
    // write such values itself. Exactly one thing is therefore wrong in each unreadable row.
    void storedRowsAreReadStrictly() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        auto db = VenueDatabase::forPath(dbPath());
        runTask(db->venuesDao().upsert(makeVenue(QStringLiteral("v"), QStringLiteral("V"), 53, -7)));
        // The column name comes from the table above, the value is bound.
        db->connection().execute(QStringLiteral("UPDATE venues SET ") + column + QStringLiteral(" = ?"), {stored});

        if (readable) {
            const Venue v = runTask(db->venuesDao().getAll()).first();
            QCOMPARE(v.boundaryPoints->size(), 2);
            QCOMPARE(v.boundaryPoints->at(1).latitude, 54.0);
            QCOMPARE(v.boundaryPoints->at(1).longitude, -7.0);
        } else {
            // A bad row makes getAll throw; it is not skipped or filled with a default.
            QVERIFY_THROWS_EXCEPTION(FormatError, runTask(db->venuesDao().getAll()));
        }
    }

    void aCountryOfOtherThanTwoCharactersIsRefused_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("message");
        QTest::newRow("one letter") << "I" << "Must at least be 2 characters long.";
        QTest::newRow("three letters") << "IRL" << "Must at most be 2 characters long.";
        // An empty country is reported as too short, with the same message as a single letter.
        QTest::newRow("empty") << "" << "Must at least be 2 characters long.";
    }
    void aCountryOfOtherThanTwoCharactersIsRefused() {
        QFETCH(QString, country);
        QFETCH(QString, message);
        auto db = VenueDatabase::forPath(dbPath());
        Venue v = makeVenue(QStringLiteral("v"), QStringLiteral("V"), 53, -7);
        v.country = country;
        try {
            runTask(db->venuesDao().upsert(v));
            // Reached only if the upsert went through; the expected exception jumps past it to the
            // handler.
            QFAIL("the upsert must be refused");
        } catch (const SqlInvalidDataError& e) {
            QCOMPARE(e.problems(), (QList<SqlColumnProblem>{{QStringLiteral("country"), message}}));
        }
        // An upsert concerns both the venue row and its box, so a refused one must leave neither
        // table with an entry.
        QCOMPARE(countRows(db->connection(), QStringLiteral("venues")), 0);
        QCOMPARE(countRows(db->connection(), QStringLiteral("venues_rtree")), 0);
    }

    void aNewFileGetsTheWholeSchema() {
        auto db = VenueDatabase::forPath(dbPath());
        // Must come before the next check: forPath alone creates nothing, and reading the version
        // is the first statement that makes the file.
        QVERIFY(!QFileInfo::exists(dbPath()));
        QCOMPARE(db->connection().userVersion(), 2);
        const QStringList names = schemaNames(db->connection());
        for (const char* name : {"venues", "migration_states", "venues_rtree", "idx_venues_country_ranking", "idx_venues_name"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    void aVersionOneFileGainsTheIndexWithOneBoxPerRow() {
        // One venue without a boundary, one with a single point and one with two, so the upgrade
        // has to compute boxes from the centre as well as from boundary points.
        const QList<Venue> venues{
            makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53.1, -6.1),
            makeVenue(QStringLiteral("b"), QStringLiteral("B"), 52.0, -9.0, QList<GeoPoint>{{52.5, -8.5}}),
            makeVenue(QStringLiteral("c"), QStringLiteral("C"), 54.2, -7.3, QList<GeoPoint>{{54.0, -7.5}, {54.4, -7.1}}),
        };
        // Builds the version 1 schema by hand: both tables, but no box index. The three inserted
        // rows get rowids 1, 2 and 3, which the update turns into 10, 20 and 30.
        writeFileOfVersion(dbPath(), 1, [&](SqlDatabase& db) {
            db.execute(VenuesTable::tableSchema().createTableSql());
            db.execute(MigrationStatesTable::tableSchema().createTableSql());
            for (const Venue& v : venues) insertVenueRow(db, v);
            // Rowids with a gap, so a box keyed by anything but the rowid shows.
            db.execute(QStringLiteral("UPDATE venues SET rowid = rowid * 10"));
        });

        auto db = VenueDatabase::forPath(dbPath());
        SqlDatabase& sql = db->connection();
        // Reading the version also triggers the upgrade, so the boxes read below are the ones it
        // built.
        QCOMPARE(sql.userVersion(), 2);
        const QList<StoredBox> boxes = readBoxes(sql);
        QCOMPARE(boxes.size(), 3);
        for (const Venue& v : venues) {
            const auto rowid = rowidOf(sql, v.id);
            QVERIFY(rowid);
            const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const StoredBox& b) { return b.id == *rowid; });
            QVERIFY2(it != boxes.end(), qPrintable(v.id));
            // Covering is enough, equality would be too strict: an R*Tree keeps coordinates as
            // 32-bit floats by default and rounds outward, so a stored box can be slightly larger
            // than the computed one.
            QVERIFY2(boxCovers(it->box, tarnwick::bboxForVenue(v)), qPrintable(v.id));
        }
        // The arguments run north, east, south, west. The box of "c" spans 54.0 to 54.4 and -7.5
        // to -7.1 and lies inside; "a" at 53.1 and "b" up to 52.5 are both too far south.
        const QList<Venue> inside = runTask(db->venuesDao().findInBounds(54.45, -7.0, 53.9, -7.6));
        QCOMPARE(inside.size(), 1);
        QCOMPARE(inside.first().id, QStringLiteral("c"));
    }

    void aVersionOneFileWithoutVenuesGainsAnEmptyIndex() {
        // Only the venues table exists in this file, so the upgrade must not depend on the
        // migration states table being there.
        writeFileOfVersion(dbPath(), 1, [](SqlDatabase& db) { db.execute(VenuesTable::tableSchema().createTableSql()); });
        auto db = VenueDatabase::forPath(dbPath());
        QCOMPARE(db->connection().userVersion(), 2);
        QVERIFY(schemaNames(db->connection()).contains(QStringLiteral("venues_rtree")));
        QCOMPARE(countRows(db->connection(), QStringLiteral("venues_rtree")), 0);
    }

    void aNewerFileIsRefusedAndLeftUntouched() {
        writeFileOfVersion(dbPath(), 99, [](SqlDatabase& db) {
            // Uses the current creation step, so the file differs from a normal one only in its
            // version number and the refusal can rest on nothing else.
            VenueDatabase::migration().onCreate(db);
            insertVenueRow(db, makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -6));
        });
        const auto bytesOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytesOf(dbPath());
        // bytesOf returns an empty array when the file cannot be opened; without this check two
        // failed reads would compare equal and the test would pass.
        QVERIFY(!before.isEmpty());
        {
            // The inner block ends the database object before the bytes are compared. forPath
            // itself succeeds; the refusal comes with the first statement.
            auto db = VenueDatabase::forPath(dbPath());
            QVERIFY_THROWS_EXCEPTION(SqlMigrationError, db->connection().userVersion());
        }
        QCOMPARE(bytesOf(dbPath()), before);
    }
};

// Runs with a core application and no GUI. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestVenueDatabase)
#include "test_venue_database.moc"
