/*
 * Exercises the SQLite wrapper against real files, each in a temporary folder of its own. A
 * database object opens at its first statement, and that opening compares the file's user_version
 * with the migration and runs a creation step, an upgrade step or neither, so many tests use count
 * just to trigger it. Later tests build on an open database: bound values, typed reads, nested
 * transactions, batches and locks. Where a test needs a file or a lock that the wrapper did not
 * make, it uses the SQLite C API directly.
 */
#include "core/sql/sql_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tarnwick;

namespace {

// In this schema id is the key, and code has a default given as SQL text with its own quotes and
// must be exactly two characters long. item() fills only id and name, so its rows rely on note
// accepting null and on code falling back to 'XX'.
const SqlTableSchema kItems{
    QStringLiteral("items"),
    {
        {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text},
        {QStringLiteral("name"), QStringLiteral("name"), SqlType::Text},
        {QStringLiteral("note"), QStringLiteral("note"), SqlType::Text, true},
        {QStringLiteral("code"), QStringLiteral("code"), SqlType::Text, false, QStringLiteral("'XX'"), std::nullopt,
         sqlExactLengthCheck(2)},
    },
    {QStringLiteral("id")},
};

// There is a creation step but no upgrade step, so a file stored at another version refuses to
// open unless the caller adds one.
SqlMigration itemsMigration(int version = 1) {
    SqlMigration m;
    m.schemaVersion = version;
    m.onCreate = [](SqlDatabase& db) { db.execute(kItems.createTableSql()); };
    return m;
}

SqlColumnValues item(const QString& id, const QString& name) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// COUNT(*) returns one row with one column even for an empty table, so both first() calls have
// something to take. The table name is quoted into the text because SQL cannot bind an identifier
// as a parameter.
qint64 count(SqlDatabase& db, const QString& table = QStringLiteral("items")) {
    return db.select(QStringLiteral("SELECT COUNT(*) FROM ") + sqlQuoteIdentifier(table)).first().values().first().toInt64();
}

// Writes a file with a given user version and one table, through the C API alone.
void makeRawFile(const QString& path, int version) {
    sqlite3* db = nullptr;
    // A failed QCOMPARE returns only from this helper; the calling test carries on.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral("CREATE TABLE other(x); PRAGMA user_version = %1;").arg(version).toUtf8();
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

class TestSqlDatabase : public QObject {
    Q_OBJECT
private slots:
    void opensLazilyAndCreatesFolderAndSchema() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/folder/test.db"));
        SqlDatabase db(path, itemsMigration(3));
        // Constructing the object touches nothing on disk. The count below is the first statement,
        // and it creates both folders, the file and the schema; a result of 0 instead of an error
        // shows that the table exists.
        QVERIFY(!db.isOpen());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(count(db), 0);
        QVERIFY(db.isOpen());
        QVERIFY(QFile::exists(path));
        QCOMPARE(db.userVersion(), 3);
    }

    // The code's own version is 2 in every row. An upgradeCalledWith of -1 means that the upgrade
    // step must not run, and where opening fails, versionAfter equals stored because the file must
    // keep its version.
    void versionStep_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("withUpgrade");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("versionAfter");
        QTest::addColumn<int>("upgradeCalledWith");
        QTest::newRow("same version: nothing runs") << 2 << true << false << 2 << -1;
        QTest::newRow("older without upgrade step") << 1 << false << true << 1 << -1;
        QTest::newRow("newer without upgrade step") << 5 << false << true << 5 << -1;
        QTest::newRow("older with upgrade step") << 1 << true << false << 2 << 1;
        // The upgrade step only leads upwards: a file at 7 is refused by code at 2 even though a
        // step is present, and it keeps its 7.
        QTest::newRow("newer with upgrade step: never relabelled") << 7 << true << true << 7 << -1;
    }
    void versionStep() {
        QFETCH(int, stored);
        QFETCH(bool, withUpgrade);
        QFETCH(bool, fails);
        QFETCH(int, versionAfter);
        QFETCH(int, upgradeCalledWith);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.db"));
        makeRawFile(path, stored);

        SqlMigration m = itemsMigration(2);
        bool created = false;
        // The creation step is replaced by a flag, because a file that already has a version must
        // not be created again.
        m.onCreate = [&](SqlDatabase&) { created = true; };
        int upgradedFrom = -1;
        if (withUpgrade)
            m.onUpgrade = [&](SqlDatabase& db, int from, int to) {
                QCOMPARE(to, 2);
                upgradedFrom = from;
                db.execute(QStringLiteral("CREATE TABLE upgraded(x)"));
            };
        {
            // The block ends this object's life before the file is opened again, so the checks
            // below go through a fresh connection.
            SqlDatabase db(path, m);
            QStringList statements;
            // The listener is attached before the first statement, so it also records what the
            // opening itself runs.
            db.setStatementListener([&](const QString& sql) { statements << sql; });
            if (fails) {
                // The error surfaces at the first statement, since that is when the file is
                // opened, and the object is left closed.
                QVERIFY_THROWS_EXCEPTION(SqlMigrationError, db.select(QStringLiteral("SELECT 1")));
                QVERIFY(!db.isOpen());
            } else {
                db.select(QStringLiteral("SELECT 1"));
            }
            // With equal versions the opening costs a single read of user_version and starts no
            // transaction.
            if (stored == 2)
                QCOMPARE(statements, QStringList({QStringLiteral("PRAGMA user_version"), QStringLiteral("SELECT 1")}));
        }
        QVERIFY(!created);
        QCOMPARE(upgradedFrom, upgradeCalledWith);
        // The checking object declares versionAfter as its own version, so it finds the versions
        // equal and runs no step that could change what is being checked.
        SqlDatabase check(path, SqlMigration{versionAfter, {}, {}});
        QCOMPARE(check.userVersion(), versionAfter);
        // The table is made by the upgrade step, so its presence in the file shows that the step's
        // SQL was committed and not just that the callback ran.
        const bool hasUpgradedTable = check.select(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'upgraded'")).size() == 1;
        QCOMPARE(hasUpgradedTable, upgradeCalledWith != -1);
    }

    // Creation and user_version are one transaction: a creation that fails midway leaves a file
    // that the next open creates afresh instead of failing on a half-made schema forever.
    void failedCreationLeavesNothingAndIsRetried() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.db"));
        // The step captures this flag by reference, so the same database object can fail first and
        // succeed later.
        bool failNow = true;
        SqlMigration m;
        m.onCreate = [&](SqlDatabase& db) {
            db.execute(kItems.createTableSql());
            // By the time of the throw both the table and the index have been made. Had either
            // survived, the second attempt would stop at "already exists".
            db.execute(QStringLiteral("CREATE INDEX idx_items_name ON items(name)"));
            if (failNow)
                throw SqlError(QStringLiteral("interrupted"));
        };
        SqlDatabase first(path, m);
        QVERIFY_THROWS_EXCEPTION(SqlError, count(first));
        QVERIFY(!first.isOpen());
        failNow = false;
        // A failed opening is not final: the next statement tries again. After close(), by
        // contrast, statements are refused.
        QCOMPARE(count(first), 0);
        // The migration sets no version, so this is the default of 1, written together with the
        // schema.
        QCOMPARE(first.userVersion(), 1);
    }

    void notADatabaseFailsAndStaysUnchanged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("junk.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes lack the SQLite file header. SQLite notices that when it first reads the
        // file, not when the file is opened.
        const QByteArray junk(4096, 'j');
        f.write(junk);
        f.close();
        SqlDatabase db(path, itemsMigration());
        try {
            count(db);
            QFAIL("expected an error");
        } catch (const SqlError& e) {
            // SQLite keeps the primary code in the low byte of an extended result code, so the
            // mask makes the comparison hold for either form.
            QCOMPARE(e.resultCode() & 0xff, SQLITE_NOTADB);
        }
        // The file must still hold the same bytes, so a file that is not a database is neither
        // overwritten nor given a schema.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    void boundParametersKeepTextExactly_data() {
        QTest::addColumn<SqlValue>("value");
        QTest::newRow("quotes and SQL") << SqlValue(QStringLiteral("O'Brien \"x\"'); DROP TABLE vals;--"));
        // A default QString is null in Qt's sense but must be stored as empty text and not as SQL
        // NULL; the typeof check tells the two apart.
        QTest::newRow("empty text stays text") << SqlValue(QString());
        QTest::newRow("non-Latin text") << SqlValue(QStringLiteral("Loch Ó Dónaill 🐟"));
        QTest::newRow("null") << SqlValue();
        QTest::newRow("int64 max") << SqlValue(std::numeric_limits<qint64>::max());
        QTest::newRow("negative real") << SqlValue(-0.1);
        // The length is given because the array would otherwise end at the zero byte and hold only
        // "a".
        QTest::newRow("blob with zero bytes") << SqlValue::blob(QByteArray("a\0b", 3));
    }
    void boundParametersKeepTextExactly() {
        QFETCH(SqlValue, value);
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("p.db")), itemsMigration());
        db.execute(QStringLiteral("CREATE TABLE vals(v)")); // no affinity: each value keeps its type
        db.execute(QStringLiteral("INSERT INTO vals(v) VALUES (?)"), {value});
        // IS is used instead of = because a comparison with NULL by = is never true, and the null
        // row would not be found.
        const auto rows = db.select(QStringLiteral("SELECT v, typeof(v) AS t FROM vals WHERE v IS ?"), {value});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("v")), value);
        // SQLite's typeof answers in lower case, hence the conversion of the type name.
        QCOMPARE(rows.first().text(QStringLiteral("t")), sqlTypeName(value.type()).toLower());
        QCOMPARE(count(db, QStringLiteral("vals")), 1); // the table survived the text that looks like SQL
    }

    void typedReadsNameTheColumn() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("t.db")), itemsMigration());
        // Constants need no table, and the aliases supply the column names that the error messages
        // have to mention.
        const auto row = db.select(QStringLiteral("SELECT NULL AS weight, 'x' AS label, 3 AS whole")).first();
        try {
            // A required read of NULL throws. SQLite's own column function would quietly give 0.0,
            // and the mistake would go unnoticed.
            row.real(QStringLiteral("weight"));
            QFAIL("expected an error");
        } catch (const SqlError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"weight\"")), qPrintable(e.message()));
        }
        try {
            row.int64(QStringLiteral("label"));
            QFAIL("expected an error");
        } catch (const SqlError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"label\"")), qPrintable(e.message()));
        }
        QCOMPARE(row.real(QStringLiteral("whole")), 3.0); // an integer in a REAL read is that double
        QCOMPARE(row.optReal(QStringLiteral("weight")), std::nullopt);
        // A column that is not in the result is an error even for the untyped read, so a misspelt
        // name does not look like a null.
        QVERIFY_THROWS_EXCEPTION(SqlError, row.value(QStringLiteral("missing")));
    }

    void nestedTransactions() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("n.db")), itemsMigration());
        auto insert = [&](const QString& id) {
            db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES (?, 'n')"), {id});
        };

        // An inner failure that the outer level handles undoes only the inner level.
        db.transaction([&] {
            insert(QStringLiteral("outer-1"));
            // The exception is caught inside the outer level's function, so the outer level sees a
            // normal return and commits.
            try {
                db.transaction([&] {
                    insert(QStringLiteral("inner"));
                    QCOMPARE(db.transactionDepth(), 2);
                    throw std::runtime_error("inner fails");
                });
            } catch (const std::runtime_error&) {
            }
            QCOMPARE(db.transactionDepth(), 1);
            insert(QStringLiteral("outer-2"));
        });
        QCOMPARE(db.transactionDepth(), 0);
        // The rows outer-1 and outer-2 remain, which shows that work before and after the failed
        // inner level is kept.
        QCOMPARE(count(db), 2);
        QVERIFY(db.select(QStringLiteral("SELECT 1 FROM items WHERE id = 'inner'")).isEmpty());

        // An inner failure that leaves the outermost level rolls back everything, the inner
        // level's committed savepoint included.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.transaction([&] {
            insert(QStringLiteral("a"));
            // This level returns normally, yet its row only becomes permanent when the outermost
            // level commits.
            db.transaction([&] { insert(QStringLiteral("b")); });
            db.transaction([&] {
                insert(QStringLiteral("c"));
                throw std::runtime_error("fails");
            });
        }));
        QCOMPARE(db.transactionDepth(), 0);
        // Still the two rows from the first part; a, b and c are all gone.
        QCOMPARE(count(db), 2);

        // A value comes back through the levels.
        const int v = db.transaction([&] { return db.transaction([&] { return 42; }); });
        QCOMPARE(v, 42);
    }

    void abortingTriggerMidTransactionStoresNothing() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("r.db")), itemsMigration());
        // RAISE(ABORT) undoes the failing statement but leaves the transaction open with its
        // earlier rows. It is the rollback in transaction() that removes 'good-1'.
        db.execute(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON items WHEN NEW.id = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END"));
        try {
            db.transaction([&] {
                db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('good-1', 'n')"));
                db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('bad', 'n')"));
                db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('good-2', 'n')"));
            });
            QFAIL("expected an error");
        } catch (const SqlError& e) {
            // The trigger's own words must reach the caller, and SQLite reports such a refusal as
            // a constraint failure.
            QVERIFY(e.message().contains(QStringLiteral("refused by trigger")));
            QCOMPARE(e.resultCode() & 0xff, SQLITE_CONSTRAINT);
        }
        QCOMPARE(count(db), 0);
        QCOMPARE(db.transactionDepth(), 0);
        db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('after', 'n')")); // usable afterwards
        QCOMPARE(count(db), 1);
    }

    void batches() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.db"));
        SqlDatabase db(path, itemsMigration());
        QStringList statements;
        // Attached before anything runs, the list can prove that a batch sent no SQL at all.
        db.setStatementListener([&](const QString& sql) { statements << sql; });

        // An empty batch opens nothing and runs nothing.
        db.batch([](SqlBatch&) {});
        QVERIFY(!db.isOpen());
        QVERIFY(statements.isEmpty());

        // A refused entry stops the batch before any SQL runs; the refusal names every field.
        try {
            db.batch([&](SqlBatch& b) {
                // This entry is valid but must not be stored either: entries are checked as they
                // are added, and SQL runs only once the whole batch has been accepted.
                b.insertOrUpdate(kItems, item(QStringLiteral("1"), QStringLiteral("one")));
                b.insertOrUpdate(kItems, {{QStringLiteral("id"), QStringLiteral("2")},
                                          {QStringLiteral("name"), SqlValue()},
                                          {QStringLiteral("code"), QStringLiteral("ABC")}});
            });
            QFAIL("expected an error");
        } catch (const SqlInvalidDataError& e) {
            // The name is null and "ABC" has three characters where two are allowed. Both problems
            // appear in one error, in the order of the columns.
            QCOMPARE(e.problems(), (QList<SqlColumnProblem>{{QStringLiteral("name"), QStringLiteral("must not be null")},
                                                            {QStringLiteral("code"), QStringLiteral("Must at most be 2 characters long.")}}));
        }
        QVERIFY(statements.isEmpty());

        // A failing statement mid-batch rolls the whole batch back.
        db.execute(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON items WHEN NEW.id = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'no'); END"));
        QVERIFY_THROWS_EXCEPTION(SqlError, db.batch([&](SqlBatch& b) {
            // The valid row comes first, so a count of 0 afterwards shows that it was written and
            // undone.
            b.insertOrUpdate(kItems, item(QStringLiteral("1"), QStringLiteral("one")));
            b.insertOrUpdate(kItems, item(QStringLiteral("bad"), QStringLiteral("x")));
        }));
        QCOMPARE(count(db), 0);

        // Insert-or-update keeps one row per key and its rowid, and leaves absent columns alone.
        db.batch([&](SqlBatch& b) {
            b.insertOrUpdate(kItems, {{QStringLiteral("id"), QStringLiteral("1")},
                                      {QStringLiteral("name"), QStringLiteral("one")},
                                      {QStringLiteral("code"), QStringLiteral("IE")}});
            // The second row matters for the rowid check: with it present, deleting and inserting
            // row 1 again would give it rowid 3 instead of 1.
            b.insertOrUpdate(kItems, item(QStringLiteral("2"), QStringLiteral("two")));
        });
        const qint64 rowid = db.select(QStringLiteral("SELECT rowid FROM items WHERE id = '1'")).first().int64(QStringLiteral("rowid"));
        // Here item() names no code, so the update must leave "IE" in place and not reset it to
        // the default.
        db.batch([&](SqlBatch& b) { b.insertOrUpdate(kItems, item(QStringLiteral("1"), QStringLiteral("uno"))); });
        QCOMPARE(count(db), 2);
        const auto row = db.select(QStringLiteral("SELECT rowid, name, code FROM items WHERE id = '1'")).first();
        QCOMPARE(row.int64(QStringLiteral("rowid")), rowid);
        QCOMPARE(row.text(QStringLiteral("name")), QStringLiteral("uno"));
        QCOMPARE(row.text(QStringLiteral("code")), QStringLiteral("IE"));
        // Row 2 was inserted without a code, so the column default applies.
        QCOMPARE(db.select(QStringLiteral("SELECT code FROM items WHERE id = '2'")).first().text(QStringLiteral("code")), QStringLiteral("XX"));

        // Inside a caller's transaction the batch is part of it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.transaction([&] {
            // The batch itself succeeds, but inside a transaction it does not commit on its own,
            // so the caller's later exception takes row 3 away again.
            db.batch([&](SqlBatch& b) { b.insertOrUpdate(kItems, item(QStringLiteral("3"), QStringLiteral("three"))); });
            throw std::runtime_error("caller fails");
        }));
        QCOMPARE(count(db), 2);
    }

    void singleRowReads() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("s.db")), itemsMigration());
        const QString sql = QStringLiteral("SELECT id FROM items WHERE name = ?");
        QCOMPARE(db.selectSingleOrNone(sql, {QStringLiteral("n")}), std::nullopt);
        // Both rows share the name, so the same query now matches two.
        db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('a', 'n'), ('b', 'n')"));
        // More than one match is an error; returning the first would hide that the query is
        // ambiguous.
        QVERIFY_THROWS_EXCEPTION(SqlTooManyRowsError, db.selectSingleOrNone(sql, {QStringLiteral("n")}));
    }

    // A write of another connection is waited out rather than failing the statement at once
    // with "database is locked"; one held for longer than the wait still fails.
    void anotherConnectionsLockIsWaitedFor() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.db"));
        SqlDatabase db(path, itemsMigration());
        // The file is opened and its schema created before any lock exists, so only the insert
        // below has to wait.
        QCOMPARE(count(db), 0);
        // The writer holds its lock for 300 ms, so a wait of at least 1000 ms leaves ample room on
        // a slow machine.
        QVERIFY(SqlDatabase::busyTimeout() >= std::chrono::milliseconds(1000));

        // The flag is shared between two threads, so it has to be atomic. It is set after BEGIN
        // EXCLUSIVE, which keeps the insert from running before the lock is requested.
        std::atomic<bool> holding = false;
        std::thread writer([&] {
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        while (!holding) std::this_thread::yield();
        db.execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('a', 'n')"));
        // The thread must be joined before its std::thread object is destroyed, which would
        // otherwise end the program.
        writer.join();
        QCOMPARE(count(db), 1);

        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The wait is a static setting shared by every database object, so it is saved here and
        // put back below; otherwise later tests would run with 20 ms.
        const auto wait = SqlDatabase::busyTimeout();
        SqlDatabase::_setBusyTimeoutForTesting(std::chrono::milliseconds(20));
        // This object finds the schema in place and needs only to read, but an exclusive lock is
        // expected to keep readers out as well.
        SqlDatabase late(path, itemsMigration());
        try {
            count(late);
            QFAIL("a lock held past the wait must fail the statement");
        } catch (const SqlError& error) {
            QCOMPARE(error.resultCode() & 0xff, SQLITE_BUSY);
            // A lock goes away by itself, so it must not be reported as the file being refused.
            QVERIFY(!error.refusesTheFile());
        }
        SqlDatabase::_setBusyTimeoutForTesting(wait);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    void closedDatabaseRefusesStatements() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("x.db")), itemsMigration());
        QCOMPARE(count(db), 0);
        // Closing is final for this object: the next statement throws and does not open the file
        // again.
        db.close();
        QVERIFY(!db.isOpen());
        QVERIFY_THROWS_EXCEPTION(SqlError, count(db));
    }

    // A read-only refusal whose file tells no cause (it is writable, on a writable disk) is said
    // in SQLite's own words, never as a folder that is not writable.
    void aReadOnlyRefusalOfNoKnownCauseKeepsSQLitesWords() {
        QTemporaryDir dir;
        SqlDatabase db(dir.filePath(QStringLiteral("x.db")), itemsMigration());
        // The count creates the file, so the path given to the error below leads to a real,
        // writable database.
        QCOMPARE(count(db), 0);
        // The error is built by hand, because writing to this file would succeed and SQLite would
        // raise none.
        const SqlError refused(QStringLiteral("attempt to write a readonly database (code 8)"), SQLITE_READONLY, 0, {},
                               dir.filePath(QStringLiteral("x.db")));
        // With no reason found, text() falls back to the message as given, with the type name in
        // front.
        QVERIFY(!refused.reason());
        QCOMPARE(refused.text(), QStringLiteral("SqlError: attempt to write a readonly database (code 8)"));
    }
};

// The main function sets up a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSqlDatabase)
#include "test_sql_database.moc"
