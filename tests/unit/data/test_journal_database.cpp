/*
 * Checks the journal database at the level of its file: when it is opened, which tables and
 * indexes it gets, how its version number is handled and how values are stored. Opening is lazy,
 * so the tests use a harmless call such as getMigrationState to trigger the version check and, on
 * a new file, the creation of the schema. A file of another version must be refused without a byte
 * being changed. The remaining tests cover migration states, whole-second dates, column defaults
 * and trips that share a day.
 */
#include "core/sql/sql_date_time.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/trips_dao.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace tarnwick;

// Lets DateTime be used as a test data column and fetched again. The macro has to stand at global
// scope, outside any namespace, with the full type name.
Q_DECLARE_METATYPE(tarnwick::DateTime)

namespace {

// One line per column of PRAGMA table_info: "name type NULL|NOT NULL default pk".
QStringList tableInfo(SqlDatabase& db, const QString& table) {
    QStringList out;
    for (const auto& row : db.select(QStringLiteral("SELECT * FROM pragma_table_info(?)"), {table})) {
        // A column without a default shows "-". A default is reported as SQL text and so keeps its
        // quotes, as in "image_paths_json TEXT NOT NULL '[]' 0". The last number is the column's
        // place in the primary key, or 0 when it is not part of it.
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(row.text(QStringLiteral("name")), row.text(QStringLiteral("type")),
                        row.int64(QStringLiteral("notnull")) ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"),
                        row.optText(QStringLiteral("dflt_value")).value_or(QStringLiteral("-")))
                   .arg(row.int64(QStringLiteral("pk")));
    }
    return out;
}

// A file that cannot be opened gives an empty array and no error.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works through the SQLite library directly, because JournalDatabase would put its own schema and
// version into a new file. The extra table gives the file contents that are not the journal's. The
// connection is closed at the end, so the file is complete when the test reads its bytes.
void setUserVersion(const QString& path, int version) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral("CREATE TABLE foreign_table(x); PRAGMA user_version = %1;").arg(version).toUtf8();
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

CatchPtr makeCatch(const QString& id, const DateTime& date) {
    auto c = std::make_shared<Catch>();
    c->id = id;
    c->title = QStringLiteral("Pike");
    c->latitude = 53.3;
    c->longitude = -6.2;
    c->imagePaths = {QStringLiteral("photos/2024/05/a.jpg")};
    c->date = date;
    return c;
}

} // namespace

class TestJournalDatabase : public QObject {
    Q_OBJECT
private slots:
    void newFileGetsTheSchema() {
        QTemporaryDir dir;
        // The folder Tarnwick does not exist in the temporary directory, so the first opening has
        // to create it along with the file.
        const QString path = dir.filePath(QStringLiteral("Tarnwick/journal.db"));
        auto journal = JournalDatabase::forPath(path);
        QVERIFY(!QFile::exists(path)); // nothing opened before the first statement
        // This read is the first statement, so it opens the file and creates the schema; the
        // unknown key itself gives no value.
        QCOMPARE(journal->getMigrationState(QStringLiteral("json_import_v1")), std::nullopt);

        SqlDatabase& db = journal->sql();
        QCOMPARE(db.userVersion(), 1);
        QStringList tables;
        // Rows enter sqlite_master as objects are created, so ordering by rowid makes the expected
        // list the order of creation.
        for (const auto& row : db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")))
            tables << row.text(QStringLiteral("name"));
        QCOMPARE(tables, QStringList({"catches", "trips", "pois", "pending_photos", "journal_migration_states"}));

        // Name, type, nullability, default and key place are compared for every column and in
        // column order, so any change to the schema shows up here.
        QCOMPARE(tableInfo(db, QStringLiteral("catches")),
                 QStringList({"id TEXT NOT NULL - 1", "title TEXT NOT NULL - 0", "species TEXT NULL - 0",
                              "description TEXT NULL - 0", "weight_grams REAL NULL - 0", "length_mm REAL NULL - 0",
                              "method TEXT NULL - 0", "bait TEXT NULL - 0", "rig TEXT NULL - 0", "latitude REAL NOT NULL - 0",
                              "longitude REAL NOT NULL - 0", "image_paths_json TEXT NOT NULL '[]' 0", "date INTEGER NOT NULL - 0"}));
        QCOMPARE(tableInfo(db, QStringLiteral("trips")),
                 QStringList({"id TEXT NOT NULL - 1", "date INTEGER NOT NULL - 0", "normalized_date INTEGER NOT NULL - 0",
                              "latitude REAL NOT NULL - 0", "longitude REAL NOT NULL - 0", "temperature_high_celsius REAL NULL - 0",
                              "temperature_low_celsius REAL NULL - 0", "weather_code INTEGER NULL - 0", "conditions TEXT NULL - 0",
                              "wind_speed_kmh REAL NULL - 0", "wind_direction_degrees REAL NULL - 0", "pressure_hpa REAL NULL - 0",
                              "humidity_percent REAL NULL - 0", "precipitation_mm REAL NULL - 0", "venue_name TEXT NULL - 0"}));
        QCOMPARE(tableInfo(db, QStringLiteral("pois")),
                 QStringList({"id TEXT NOT NULL - 1", "venue_name TEXT NOT NULL - 0", "type TEXT NOT NULL - 0", "label TEXT NULL - 0",
                              "tags_json TEXT NOT NULL '[]' 0", "latitude REAL NOT NULL - 0", "longitude REAL NOT NULL - 0",
                              "created_at INTEGER NOT NULL - 0"}));
        QCOMPARE(tableInfo(db, QStringLiteral("pending_photos")),
                 QStringList({"id TEXT NOT NULL - 1", "image_path TEXT NOT NULL - 0", "date INTEGER NULL - 0"}));
        QCOMPARE(tableInfo(db, QStringLiteral("journal_migration_states")),
                 QStringList({"key TEXT NOT NULL - 1", "value TEXT NOT NULL - 0"}));

        // The two extra indexes beside the primary keys' own.
        auto indexes = [&](const QString& table) {
            QStringList out;
            // Origin "c" marks an index made by CREATE INDEX and "pk" one that SQLite made for a
            // primary key, which a TEXT key needs because it is not the rowid.
            for (const auto& row : db.select(QStringLiteral("SELECT name, origin FROM pragma_index_list(?) ORDER BY name"), {table}))
                out << row.text(QStringLiteral("name")) + QLatin1Char(' ') + row.text(QStringLiteral("origin"));
            return out;
        };
        QCOMPARE(indexes(QStringLiteral("trips")), QStringList({"idx_trips_normalized_date c", "sqlite_autoindex_trips_1 pk"}));
        QCOMPARE(indexes(QStringLiteral("pois")), QStringList({"idx_pois_venue_name c", "sqlite_autoindex_pois_1 pk"}));
        QCOMPARE(db.select(QStringLiteral("SELECT name FROM pragma_index_info('idx_pois_venue_name')")).first().text(QStringLiteral("name")),
                 QStringLiteral("venue_name"));
        // Asking for an unknown state at the start must not have stored a row for it.
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) AS n FROM journal_migration_states")).first().int64(QStringLiteral("n")), 0);
    }

    void versionOneFileRunsNoCreation() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.db"));
        // The journal is a temporary that is destroyed at the end of this statement, so the file
        // has its schema and is closed before the second journal uses it.
        JournalDatabase::forPath(path)->getMigrationState(QStringLiteral("json_import_v1"));
        auto journal = JournalDatabase::forPath(path);
        QStringList statements;
        journal->sql().setStatementListener([&](const QString& sql) { statements << sql; });
        journal->getMigrationState(QStringLiteral("json_import_v1"));
        // The two statements are the version check and the lookup of the key; any schema creation
        // would add more.
        QCOMPARE(statements.size(), 2);
        QCOMPARE(statements.first(), QStringLiteral("PRAGMA user_version"));
    }

    void otherVersionFailsUnchanged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.db"));
        // The schema has version 1, so 2 stands for a file that this code does not know.
        setUserVersion(path, 2);
        // Read before any journal touches the file, to have something to compare with at the end.
        const QByteArray before = fileBytes(path);
        auto journal = JournalDatabase::forPath(path);
        QVERIFY_THROWS_EXCEPTION(SqlMigrationError, journal->getMigrationState(QStringLiteral("json_import_v1")));
        QVERIFY_THROWS_EXCEPTION(SqlMigrationError, journal->catchesDao().getAll()); // every later statement too
        // Closes the connection before the second reading, so that nothing the journal still had
        // to write could be missed by the comparison.
        journal.reset();
        QCOMPARE(fileBytes(path), before);
    }

    void migrationStateKeepsOneRow() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        journal->setMigrationState(QStringLiteral("json_import_v1"), QStringLiteral("done"));
        // Setting the same key again must overwrite the row; the count below would otherwise be 2
        // or the call would fail on the primary key.
        journal->setMigrationState(QStringLiteral("json_import_v1"), QStringLiteral("done"));
        QCOMPARE(journal->getMigrationState(QStringLiteral("json_import_v1")), QStringLiteral("done"));
        QCOMPARE(journal->sql().select(QStringLiteral("SELECT * FROM journal_migration_states")).size(), 1);
    }

    void datesAreWholeSecondsReadAsLocal_data() {
        QTest::addColumn<DateTime>("saved");
        QTest::addColumn<DateTime>("readBack");
        QTest::newRow("local with milliseconds") << DateTime::local(2024, 5, 17, 6, 30, 15, 250) << DateTime::local(2024, 5, 17, 6, 30, 15);
        // The pair matches when local time is one hour ahead of UTC on that day: 05:30:15 UTC is
        // then 06:30:15 local. The 999 milliseconds are cut off, not rounded up to second 16.
        QTest::newRow("utc reads as the same instant, local")
            << DateTime::utc(2024, 5, 17, 5, 30, 15, 999) << DateTime::local(2024, 5, 17, 6, 30, 15);
        // The value -1500 ms becomes -1 s and reads back as -1000 ms; rounding down would give
        // -2000.
        QTest::newRow("before 1970 truncates toward zero")
            << DateTime::fromMillisecondsSinceEpoch(-1500) << DateTime::fromMillisecondsSinceEpoch(-1000);
    }
    void datesAreWholeSecondsReadAsLocal() {
        QFETCH(DateTime, saved);
        QFETCH(DateTime, readBack);
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        journal->catchesDao().upsert(*makeCatch(QStringLiteral("c1"), saved));
        const auto all = journal->catchesDao().getAll();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first()->date, readBack);
        // Checked for every row, because the stored number does not say whether the saved date was
        // UTC or local.
        QVERIFY(!all.first()->date.isUtc());
    }

    void insertLeavingOutAListColumnStoresEmptyList() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        // The image paths are not among the arguments, so the column is left out of the INSERT and
        // its default of '[]' applies.
        const auto companion = CatchesCompanion::insert(QStringLiteral("c1"), QStringLiteral("Perch"), 1.0, 2.0, DateTime::local(2024, 1, 1));
        // Goes straight to the SQL layer, since upserting a whole Catch through the access object
        // would supply the list itself.
        journal->sql().insertOrUpdate(CatchesTable::tableSchema(), companion.toColumns());
        QCOMPARE(journal->sql().select(QStringLiteral("SELECT image_paths_json FROM catches")).first().text(QStringLiteral("image_paths_json")),
                 QStringLiteral("[]"));
        QCOMPARE(journal->catchesDao().getAll().first()->imagePaths, QStringList());
    }

    void sameDayTripsAreBothStoredButADayLookupRefusesThem() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        for (const auto& id : {QStringLiteral("t1"), QStringLiteral("t2")}) {
            FishingTrip trip;
            trip.id = id;
            // The trips are at 08:00 and 17:00, so their dates differ while their normalized_date
            // is the same midnight.
            trip.date = DateTime::local(2024, 5, 17, id == QStringLiteral("t1") ? 8 : 17);
            journal->tripsDao().upsert(trip);
        }
        // The index on normalized_date is not unique, so the second trip is stored beside the
        // first.
        QCOMPARE(journal->tripsDao().getAll().size(), 2);
        // The lookup returns a single trip and throws when two rows match, instead of quietly
        // picking one of them.
        QVERIFY_THROWS_EXCEPTION(SqlTooManyRowsError, journal->tripsDao().getByDate(DateTime::local(2024, 5, 17, 12)));
    }
};

QTEST_GUILESS_MAIN(TestJournalDatabase)
#include "test_journal_database.moc"
