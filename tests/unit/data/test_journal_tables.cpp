/*
 * Exercises the table layer of the journal database: what an insert demands before any SQL runs,
 * how companions and rows turn into columns, and how result rows turn back into typed values. The
 * cases that touch tables each build a JournalDatabase in a temporary directory of their own,
 * write through its SqlDatabase, and read back with a raw SELECT or through the table's map. The
 * cases on equality, hashing, JSON and text work on plain values and need no database. No case
 * uses data left by another, so their order does not matter.
 */
#include "core/sql/sql_database.h"
#include "core/sql/sql_date_time.h"
#include "data/catches_table.h"
#include "data/journal_database.h"
#include "data/pending_photos_table.h"
#include "data/pois_table.h"
#include "data/trips_table.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

class TestJournalTables : public QObject {
    Q_OBJECT
private slots:
    void insertChecksRequiredColumnsBeforeAnySql() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        QStringList statements;
        // Installed before the first check, so the emptiness test further down covers both
        // refusals that precede it.
        journal->sql().setStatementListener([&](const QString& sql) { statements << sql; });

        // insert() takes the required columns as arguments, so a companion without a title can
        // only be had by blanking the field afterwards.
        CatchesCompanion noTitle = CatchesCompanion::insert(QStringLiteral("c1"), QStringLiteral("x"), 1.0, 2.0, DateTime::local(2024, 1, 1));
        noTitle.title = CompanionValue<QString>::absent();
        noTitle.species = std::optional<QString>(); // present none: fine, the column is nullable
        try {
            journal->catches().validateIntegrity(noTitle, true);
            // QFAIL records the failure and leaves the slot. Without it, a check that wrongly
            // accepted the row would pass unnoticed, because the comparisons sit in the catch
            // block.
            QFAIL("expected a refusal");
        } catch (const SqlInvalidDataError& e) {
            // Exactly one problem: the absent title counts, the species that is present but none
            // does not.
            QCOMPARE(e.problems().size(), 1);
            QCOMPARE(e.problems().first().field, QStringLiteral("title"));
        }
        // The same refusal has to come from the write path, which is given only the schema and the
        // column list, not the companion.
        QVERIFY_THROWS_EXCEPTION(SqlInvalidDataError, journal->sql().insertOrUpdate(CatchesTable::tableSchema(), noTitle.toColumns()));
        QVERIFY(statements.isEmpty()); // refused before the file was even opened

        // A NULL for a NOT NULL column with a default is named by its field.
        CatchesCompanion nullPaths = CatchesCompanion::insert(QStringLiteral("c1"), QStringLiteral("x"), 1.0, 2.0, DateTime::local(2024, 1, 1));
        auto columns = nullPaths.toColumns();
        // The pair carries the SQL column name, image_paths_json, while the problem reported below
        // must carry the field name, imagePathsJson.
        columns.append({QStringLiteral("image_paths_json"), SqlValue()});
        try {
            CatchesTable::tableSchema().checkIntegrity(columns, true);
            QFAIL("expected a refusal");
        } catch (const SqlInvalidDataError& e) {
            QCOMPARE(e.problems().first().field, QStringLiteral("imagePathsJson"));
        }

        // Without species the insert is accepted and stores NULL.
        const auto plain = CatchesCompanion::insert(QStringLiteral("c2"), QStringLiteral("Roach"), 1.0, 2.0, DateTime::local(2024, 1, 1));
        // This insert is meant to reach the database, so it has to stay after the check that no
        // statement was seen.
        journal->sql().insertOrUpdate(CatchesTable::tableSchema(), plain.toColumns());
        QVERIFY(journal->sql().select(QStringLiteral("SELECT species FROM catches WHERE id = 'c2'")).first().value(QStringLiteral("species")).isNull());
    }

    // All three writes use the id 'p': the first creates the row and the other two update it. The
    // date argument has three states: a value, left out (absent), and an empty optional (NULL).
    void pendingPhotoDateNoneAndAbsent() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        SqlDatabase& db = journal->sql();
        const auto& schema = PendingPhotosTable::tableSchema();
        // Runs the SELECT again at each call, so each comparison sees the latest write.
        auto dateOf = [&] { return db.select(QStringLiteral("SELECT date FROM pending_photos WHERE id = 'p'")).first().value(QStringLiteral("date")); };

        db.insertOrUpdate(schema, PendingPhotosCompanion::insert(QStringLiteral("p"), QStringLiteral("photos/pending/p.jpg"),
                                                                 std::optional<DateTime>(DateTime::local(2024, 5, 1)))
                                      .toColumns());
        // An absent date leaves the stored one as it is.
        db.insertOrUpdate(schema, PendingPhotosCompanion::insert(QStringLiteral("p"), QStringLiteral("photos/pending/q.jpg")).toColumns());
        // The column holds whole seconds. The expected value goes through the same local date and
        // the same conversion, so the result does not depend on the machine's time zone.
        QCOMPARE(dateOf(), SqlValue(sqlSecondsFromDateTime(DateTime::local(2024, 5, 1))));
        // A present none writes NULL.
        db.insertOrUpdate(schema, PendingPhotosCompanion::insert(QStringLiteral("p"), QStringLiteral("photos/pending/q.jpg"),
                                                                 std::optional<DateTime>())
                                      .toColumns());
        // The previous comparison found a date in this row, so a NULL here must come from the last
        // write.
        QVERIFY(dateOf().isNull());
    }

    void mapReadsPlainOrPrefixedColumns() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        SqlDatabase& db = journal->sql();
        // Written as raw SQL to control the stored literals: latitude and weight are given as
        // integers. The columns not named here, such as species and bait, stay NULL and are read
        // as such by both calls to map.
        db.execute(QStringLiteral("INSERT INTO catches (id, title, latitude, longitude, image_paths_json, date, weight_grams) "
                                  "VALUES ('c', 'Bream', 1, 2.5, '[\"photos/a.jpg\"]', 1715923815, 1200)"));
        const CatchRow plain = journal->catches().map(db.select(QStringLiteral("SELECT * FROM catches")).first());
        // With the prefix "c", map looks for columns called "c.id", "c.title" and so on. A name
        // containing a dot must be quoted in SQL, hence the escaped quotes around each alias.
        const CatchRow prefixed = journal->catches().map(
            db.select(QStringLiteral("SELECT c.id AS \"c.id\", c.title AS \"c.title\", c.species AS \"c.species\", c.description AS "
                                     "\"c.description\", c.weight_grams AS \"c.weight_grams\", c.length_mm AS \"c.length_mm\", "
                                     "c.method AS \"c.method\", c.bait AS \"c.bait\", c.rig AS \"c.rig\", c.latitude AS \"c.latitude\", "
                                     "c.longitude AS \"c.longitude\", c.image_paths_json AS \"c.image_paths_json\", c.date AS \"c.date\" "
                                     "FROM catches c"))
                .first(),
            QStringLiteral("c"));
        QCOMPARE(plain, prefixed);
        QCOMPARE(plain.latitude, 1.0); // an integer in a REAL column reads as a double
        QCOMPARE(plain.weightGrams, std::optional<double>(1200.0));
        QCOMPARE(plain.date, DateTime::fromSecondsSinceEpoch(1715923815));
        // The result has no column starting with "x.", and that must raise an error rather than
        // yield a row of default values.
        QVERIFY_THROWS_EXCEPTION(SqlError, journal->catches().map(db.select(QStringLiteral("SELECT * FROM catches")).first(), QStringLiteral("x")));

        // NULL in a NOT NULL column fails the read and names the column.
        const SqlRow broken = db.select(QStringLiteral("SELECT id, NULL AS title, species, description, weight_grams, length_mm, method, "
                                                       "bait, rig, latitude, longitude, image_paths_json, date FROM catches"))
                                  .first();
        // The NULL title is made in the SELECT itself, since the NOT NULL column would not accept
        // one for storage.
        try {
            journal->catches().map(broken);
            QFAIL("expected an error");
        } catch (const SqlError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"title\"")), qPrintable(e.message()));
        }
    }

    void rowsCompareByValueAndHashAlike() {
        TripRow a;
        a.id = QStringLiteral("t");
        a.date = DateTime::local(2024, 5, 17, 8);
        a.normalizedDate = DateTime::local(2024, 5, 17);
        a.latitude = 0.0;
        a.weatherCode = 3;
        TripRow b = a;
        // 0.0 and -0.0 compare equal but differ in their bits. A hash taken over the raw bytes
        // would break the rule that equal rows hash alike, which QSet and QHash rely on.
        b.latitude = -0.0;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.conditions = QStringLiteral("Overcast");
        QVERIFY(!(a == b));
        TripRow utc = a;
        utc.date = a.date.toUtc(); // the same instant in another zone kind is another value
        QVERIFY(!(a == utc));
    }

    void jsonAndTextForms() {
        PoiRow poi;
        poi.id = QStringLiteral("p1");
        poi.venueName = QStringLiteral("Lough Ree");
        poi.type = QStringLiteral("parking");
        poi.tagsJson = QStringLiteral("[]");
        poi.latitude = 53.5;
        poi.longitude = -7.9;
        poi.createdAt = sqlDateTimeFromSeconds(1715923815);
        const json::Json j = poi.toJson();
        QVERIFY(j["createdAt"].is_number_integer());
        // JSON carries milliseconds where the column carries seconds: 1715923815 becomes
        // 1715923815000. The cast comes before the multiplication because the product does not fit
        // in 32 bits.
        QCOMPARE(j["createdAt"].get<qint64>(), qint64(1715923815) * 1000);
        // JSON keeps an unset label as an explicit null, unlike the column map checked below,
        // which omits it.
        QVERIFY(j["label"].is_null());
        // If the keys were sorted alphabetically, "createdAt" would come first, so this shows that
        // the fields keep their own order.
        QCOMPARE(QString::fromStdString(j.begin().key()), QStringLiteral("id"));

        QVERIFY(poi.toString().startsWith(QStringLiteral("PoiRow(id: p1, venueName: Lough Ree, type: parking, label: null, tagsJson: [], latitude: 53.5, ")));
        // A none field is left out of the column map.
        QVERIFY(!poi.toColumns().contains(qMakePair(QStringLiteral("label"), SqlValue())));
        // Seven fields were set above: id, venueName, type, tagsJson, latitude, longitude and
        // createdAt.
        QCOMPARE(poi.toColumns().size(), 7);

        const auto companion = PendingPhotosCompanion::insert(QStringLiteral("p"), QStringLiteral("photos/pending/p.jpg"));
        QCOMPARE(companion.toString(), QStringLiteral("PendingPhotosCompanion(id: Value(p), imagePath: Value(photos/pending/p.jpg), "
                                                      "date: Value.absent(), rowid: Value.absent())"));
    }

    void tableObjects() {
        QTemporaryDir dir;
        auto journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
        const CatchesTable& table = journal->catches();
        QCOMPARE(&table, &journal->catches()); // made once, then reused
        QCOMPARE(table.aliasedName(), QStringLiteral("catches"));
        QCOMPARE(table.primaryKey(), QStringList({"id"}));
        const CatchesTable excluded = table.createAlias(QStringLiteral("excluded"));
        QCOMPARE(excluded.aliasedName(), QStringLiteral("excluded"));
        QCOMPARE(excluded.actualTableName(), QStringLiteral("catches"));
        // An alias changes the name its columns are qualified with, while actualTableName still
        // gives the real table.
        QCOMPARE(excluded.columns().first().tableName, QStringLiteral("excluded"));
        QVERIFY(!(excluded == table));
        // Equality goes by value, not identity: a second object over the same database equals the
        // first and must hash the same, whereas the alias above differs.
        QVERIFY(table == CatchesTable(&journal->sql()));
        QCOMPARE(qHash(table), qHash(CatchesTable(&journal->sql())));
        QCOMPARE(journal->journalMigrationStates().primaryKey(), QStringList({"key"}));
    }
};

QTEST_GUILESS_MAIN(TestJournalTables)
#include "test_journal_tables.moc"
