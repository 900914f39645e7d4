/*
 * Runs the journal's data access objects against a real SQLite file and checks what they store and
 * what they give back. Each test makes its own Fixture, writes through an access object, and then
 * looks at the rows with plain SQL, through the access object's own reads, or both. Where the
 * number or kind of statements matters, a statement listener records the SQL as it runs. The file
 * is opened and its schema created by the first statement, so a new Fixture holds no open database
 * yet.
 */
#include "data/catches_dao.h"
#include "data/journal_conversion.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tarnwick;

namespace {

CatchPtr makeCatch(const QString& id) {
    auto c = std::make_shared<Catch>();
    c->id = id;
    c->title = QStringLiteral("Pike");
    c->species = QStringLiteral("Pike");
    // One half is exact in binary, so the stored REAL can be compared for equality after reading
    // it back.
    c->weightGrams = 4200.5;
    c->latitude = 53.3;
    c->longitude = -6.2;
    // The paths are not in alphabetical order, so storage that sorted them would fail the round
    // trip.
    c->imagePaths = {QStringLiteral("photos/2024/05/b.jpg"), QStringLiteral("photos/2024/05/a.jpg")};
    c->date = DateTime::local(2024, 5, 17, 6, 30);
    return c;
}

FishingTripPtr makeTrip(const QString& id, const DateTime& date) {
    auto t = std::make_shared<FishingTrip>();
    t->id = id;
    t->date = date;
    t->latitude = 53.3;
    t->longitude = -6.2;
    return t;
}

PoiPtr makePoi(const QString& id, const QString& venue) {
    auto p = std::make_shared<Poi>();
    p->id = id;
    p->venueName = venue;
    p->type = QStringLiteral("fishing_spot");
    p->tags = {QStringLiteral("fishing_spot"), QStringLiteral("shade")};
    p->latitude = 53.5;
    p->longitude = -7.9;
    p->createdAt = DateTime::local(2024, 5, 1, 12);
    return p;
}

// The order of the members matters: journal takes its path from dir, and on destruction it goes
// first, so the database is released before the temporary directory is removed.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<JournalDatabase> journal = JournalDatabase::forPath(dir.filePath(QStringLiteral("journal.db")));
    SqlDatabase& sql() { return journal->sql(); }
    // The table name is joined into the text because SQL cannot bind a name as a parameter;
    // callers pass fixed names.
    qint64 count(const QString& table) {
        return sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().int64(QStringLiteral("n"));
    }
};

} // namespace

class TestJournalDaos : public QObject {
    Q_OBJECT
private slots:
    void upsertKeepsOneRowPerIdAndReplacesEveryColumn() {
        Fixture f;
        auto c = makeCatch(QStringLiteral("c1"));
        f.journal->catchesDao().upsert(*c);
        // Remembered so that the second upsert can be shown to change the row in place, under the
        // same rowid.
        const qint64 rowid = f.sql().select(QStringLiteral("SELECT rowid FROM catches")).first().int64(QStringLiteral("rowid"));
        QStringList statements;
        // Set after the first upsert, so the list holds only what the second one runs.
        f.sql().setStatementListener([&](const QString& sql) { statements << sql; });
        // An emptied field must overwrite the stored "Pike" with NULL; an upsert that passed over
        // unset fields would leave the old species behind.
        c->species.reset();
        c->title = QStringLiteral("Big pike");
        f.journal->catchesDao().upsert(*c);
        // Checked before the selects further down, which the listener would add to the list too.
        QCOMPARE(statements.size(), 1);
        QVERIFY(statements.first().contains(QStringLiteral("ON CONFLICT(\"id\") DO UPDATE SET")));
        QVERIFY(!statements.first().contains(QStringLiteral("REPLACE")));
        QCOMPARE(f.count(QStringLiteral("catches")), 1);
        const auto row = f.sql().select(QStringLiteral("SELECT rowid, species, title FROM catches")).first();
        QCOMPARE(row.int64(QStringLiteral("rowid")), rowid);
        QVERIFY(row.value(QStringLiteral("species")).isNull());
        QCOMPARE(row.text(QStringLiteral("title")), QStringLiteral("Big pike"));
    }

    void recordsRoundTrip() {
        Fixture f;
        const auto c = makeCatch(QStringLiteral("c1"));
        f.journal->catchesDao().upsert(*c);
        // The raw column text is checked as well: compact JSON with the paths in the order they
        // were given.
        QCOMPARE(f.sql().select(QStringLiteral("SELECT image_paths_json FROM catches")).first().text(QStringLiteral("image_paths_json")),
                 QStringLiteral("[\"photos/2024/05/b.jpg\",\"photos/2024/05/a.jpg\"]"));
        const auto back = f.journal->catchesDao().getAll().first();
        QCOMPARE(back->imagePaths, c->imagePaths);
        QCOMPARE(back->weightGrams, c->weightGrams);
        QCOMPARE(back->species, c->species);
        QCOMPARE(back->date, c->date);

        // A late hour makes the two date columns differ: date keeps 23:30, while normalized_date
        // holds the local midnight that began 17 May.
        auto trip = makeTrip(QStringLiteral("t1"), DateTime::local(2024, 5, 17, 23, 30));
        trip->weatherCode = 61;
        trip->venueName = QStringLiteral("Lough Ree");
        f.journal->tripsDao().upsert(*trip);
        QCOMPARE(f.sql().select(QStringLiteral("SELECT normalized_date FROM trips")).first().int64(QStringLiteral("normalized_date")),
                 DateTime::local(2024, 5, 17).secondsSinceEpochTruncated());
        const auto tripBack = f.journal->tripsDao().getAll().first();
        QCOMPARE(tripBack->date, trip->date);
        QCOMPARE(tripBack->weatherCode, std::optional<int>(61));
        // A field that was never set comes back unset and not as 0, which would be a real
        // temperature.
        QCOMPARE(tripBack->temperatureHighCelsius, std::nullopt);

        auto poi = makePoi(QStringLiteral("p1"), QStringLiteral("Lough Ree"));
        // An empty list is stored as the text "[]" and not as NULL.
        poi->tags.clear();
        f.journal->poisDao().upsert(*poi);
        QCOMPARE(f.sql().select(QStringLiteral("SELECT tags_json FROM pois")).first().text(QStringLiteral("tags_json")), QStringLiteral("[]"));
        QCOMPARE(f.journal->poisDao().getByVenueName(QStringLiteral("Lough Ree")).first()->tags, QStringList());

        // The photo has no date, which is stored as NULL and must not turn into a date at the
        // epoch when read.
        PendingPhoto photo;
        photo.id = QStringLiteral("pp");
        photo.imagePath = QStringLiteral("photos/pending/pp.jpg");
        f.journal->pendingPhotosDao().upsert(photo);
        QVERIFY(f.sql().select(QStringLiteral("SELECT date FROM pending_photos")).first().value(QStringLiteral("date")).isNull());
        QCOMPARE(f.journal->pendingPhotosDao().getAll().first()->date, std::nullopt);
    }

    void badListColumnsFailTheRead_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        // This text is valid JSON and an array, but its second entry is a number. The next two
        // rows fail earlier: one is an object, the other does not parse.
        QTest::newRow("number in paths") << "catches"
                                         << "INSERT INTO catches (id, title, latitude, longitude, image_paths_json, date) VALUES ('c', 't', 1, 2, '[\"a\", 3]', 0)";
        QTest::newRow("paths not an array") << "catches"
                                            << "INSERT INTO catches (id, title, latitude, longitude, image_paths_json, date) VALUES ('c', 't', 1, 2, '{}', 0)";
        QTest::newRow("tags not JSON") << "pois"
                                       << "INSERT INTO pois (id, venue_name, type, tags_json, latitude, longitude, created_at) VALUES ('p', 'v', 't', '[', 1, 2, 0)";
        QTest::newRow("NULL title from other software")
            << "catches" << "INSERT INTO catches (id, title, latitude, longitude, date) VALUES ('c', 'x', 1, 2, 0); UPDATE catches SET title = NULL";
    }
    void badListColumnsFailTheRead() {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        Fixture f;
        f.journal->getMigrationState(QStringLiteral("x")); // creates the schema
        // Only the last data row contains an UPDATE, so this picks the case that needs the title
        // column to accept NULL.
        if (insert.contains(QStringLiteral("UPDATE"))) {
            // Written behind the schema's back, as another program could.
            f.sql().execute(QStringLiteral("PRAGMA writable_schema = ON"));
            // Edits the stored CREATE TABLE text itself. The searched fragment must match that
            // text exactly, quotes included; otherwise nothing is replaced and the later UPDATE to
            // NULL is refused.
            f.sql().execute(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '\"title\" TEXT NOT NULL', '\"title\" TEXT NULL') WHERE name = 'catches'"));
            f.sql().execute(QStringLiteral("PRAGMA writable_schema = OFF"));
            // A connection keeps the schema it has already parsed, so the edited text takes effect
            // on a new one. The old journal is closed before the file is opened again.
            f.journal.reset();
            f.journal = JournalDatabase::forPath(f.dir.filePath(QStringLiteral("journal.db")));
            // Cuts the text into the INSERT and the UPDATE, so that each execute call gets a
            // single statement.
            for (const auto& statement : insert.split(QStringLiteral("; ")))
                f.sql().execute(statement);
        } else {
            f.sql().execute(insert);
        }
        if (table == QStringLiteral("catches"))
            QVERIFY_THROWS_EXCEPTION(TarnwickError, f.journal->catchesDao().getAll());
        else
            QVERIFY_THROWS_EXCEPTION(TarnwickError, f.journal->poisDao().getByVenueName(QStringLiteral("v")));
    }

    void upsertManyIsOneBatch() {
        Fixture f;
        QStringList statements;
        f.sql().setStatementListener([&](const QString& sql) { statements << sql; });
        f.journal->catchesDao().upsertMany({});
        QVERIFY(statements.isEmpty()); // no statement, no transaction
        // An empty list does not even open the database, and neither does setting the listener.
        QVERIFY(!f.sql().isOpen());

        // A record that fails in the middle leaves none of the list stored.
        auto bad = makeCatch(QStringLiteral("c2"));
        bad->latitude = std::nan(""); // binds as NULL into a NOT NULL column
        // The good c1 comes before the bad record, so a count of 0 shows that it was rolled back
        // and not merely never reached.
        QVERIFY_THROWS_EXCEPTION(SqlError, f.journal->catchesDao().upsertMany({makeCatch(QStringLiteral("c1")), bad, makeCatch(QStringLiteral("c3"))}));
        QCOMPARE(f.count(QStringLiteral("catches")), 0);

        statements.clear();
        // The id c1 appears twice in one batch; its second record updates the first, leaving two
        // rows from three records.
        f.journal->catchesDao().upsertMany({makeCatch(QStringLiteral("c1")), makeCatch(QStringLiteral("c2")), makeCatch(QStringLiteral("c1"))});
        QCOMPARE(statements.first(), QStringLiteral("BEGIN"));
        // Has to be checked before count, whose SELECT would become the last recorded statement.
        QCOMPARE(statements.last(), QStringLiteral("COMMIT"));
        QCOMPARE(f.count(QStringLiteral("catches")), 2);

        // Inside a caller's transaction the caller decides.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.journal->transaction([&] {
            // This call succeeds and the exception comes after it. Had upsertMany committed on its
            // own, t1 would survive the rollback and the count would be 1.
            f.journal->tripsDao().upsertMany({makeTrip(QStringLiteral("t1"), DateTime::local(2024, 5, 1))});
            throw std::runtime_error("caller fails");
        }));
        QCOMPARE(f.count(QStringLiteral("trips")), 0);
    }

    void deletes() {
        Fixture f;
        f.journal->catchesDao().upsertMany({makeCatch(QStringLiteral("c1")), makeCatch(QStringLiteral("c2"))});
        // Deleting an unknown id is no error and leaves the other rows alone.
        f.journal->catchesDao().deleteById(QStringLiteral("nobody"));
        QCOMPARE(f.count(QStringLiteral("catches")), 2);
        f.journal->catchesDao().deleteById(QStringLiteral("c1"));
        QCOMPARE(f.journal->catchesDao().getAll().first()->id, QStringLiteral("c2"));
        f.journal->catchesDao().clearAll();
        QCOMPARE(f.count(QStringLiteral("catches")), 0);
    }

    void tripOfADay_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("found");
        QTest::newRow("midnight") << 0 << 0 << 17 << true;
        QTest::newRow("23:59") << 23 << 59 << 17 << true;
        QTest::newRow("next day") << 0 << 0 << 18 << false;
        QTest::newRow("day before") << 23 << 59 << 16 << false;
    }
    void tripOfADay() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, day);
        QFETCH(bool, found);
        Fixture f;
        f.journal->tripsDao().upsert(*makeTrip(QStringLiteral("t1"), DateTime::local(2024, 3, 17, 18)));
        // The lookup goes by local calendar day, whatever the hour: 23:59 on the 17th finds the
        // trip of 18:00, while 23:59 on the 16th, nearer to it than a full day, gives a null
        // pointer.
        const auto trip = f.journal->tripsDao().getByDate(DateTime::local(2024, 3, day, hour, minute));
        QCOMPARE(trip != nullptr, found);
        // The trip carries its own time of 18:00, not the time asked for and not midnight.
        if (trip)
            QCOMPARE(trip->date, DateTime::local(2024, 3, 17, 18));
    }

    void poisOfAVenueByExactName() {
        Fixture f;
        f.journal->poisDao().upsertMany({makePoi(QStringLiteral("p1"), QStringLiteral("Lough Ree")), makePoi(QStringLiteral("p2"), QStringLiteral("Lough Derg"))});
        QCOMPARE(f.journal->poisDao().getByVenueName(QStringLiteral("Lough Ree")).size(), 1);
        // Names are matched character for character: neither another case nor a trailing space
        // finds the venue.
        QCOMPARE(f.journal->poisDao().getByVenueName(QStringLiteral("lough ree")).size(), 0);
        QCOMPARE(f.journal->poisDao().getByVenueName(QStringLiteral("Lough Ree ")).size(), 0);
        QCOMPARE(f.journal->poisDao().getByVenueName(QStringLiteral("Lough Ree")).first()->tags, QStringList({"fishing_spot", "shade"}));
    }
};

QTEST_GUILESS_MAIN(TestJournalDaos)
#include "test_journal_daos.moc"
