/*
 * Each test lays out an application folder of JSON records under data/, runs
 * DatabaseService::configure on it, and checks the rows in journal.db, the files left on disk and
 * the log. A successful import leaves three traces that must agree: committed rows, the "done"
 * marker, and the data folder renamed to a backup with its bad files moved to quarantine. The
 * usual path is lay(), then configure() driven to its end by runTask(), then appTree(),
 * storedCounts() and marker() reading the result back. LogCapture has to exist before configure()
 * runs, or the messages under test are missed. A restart is played by configuring a second
 * DatabaseService on the same library.
 */
#include "core/sql/sql_database.h"
#include "data/journal_database.h"
#include "services/database_service.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/run_task.h"
#include "support/temp_library.h"

#include <QtTest>

#include <sys/stat.h>

#include <qcoro/qcorotask.h>

using namespace tarnwick;

using Tree = QMap<QString, QByteArray>; // path in the application folder -> bytes

namespace {

const QString kTag = QStringLiteral("DatabaseService");

// The two catches differ in shape as well as id: this one has a list under imagePaths, the next a
// single string under imagePath. Both forms must import.
const QByteArray kCatch1 = R"({"id":"c1","title":"Pike","latitude":53.3,"longitude":-6.2,"imagePaths":["photos/2024/05/a.jpg"],"date":"2024-05-17T06:30:00.000"})";
const QByteArray kCatch2 = R"({"id":"c2","title":"Perch","latitude":53.3,"longitude":-6.2,"imagePath":"photos/2024/05/b.jpg","date":"2024-05-17T07:00:00.000"})";
// Importable although it has no id; the import has to supply one. Compare kCatchNoTitle, where the
// missing field sends the file to quarantine.
const QByteArray kCatchNoId = R"({"title":"Roach","latitude":53.3,"longitude":-6.2,"imagePaths":[],"date":"2024-05-17T08:00:00.000"})";
const QByteArray kCatchNoTitle = R"({"id":"c9","latitude":53.3,"longitude":-6.2,"imagePaths":[],"date":"2024-05-17T08:00:00.000"})";
const QByteArray kTrip = R"({"id":"t1","date":"2024-05-17T00:00:00.000","latitude":53.3,"longitude":-6.2,"weatherCode":3})";
const QByteArray kPoi = R"({"id":"p1","venueName":"Lough Ree","type":"parking","tags":["parking"],"latitude":53.5,"longitude":-7.9,"createdAt":"2024-05-01T12:00:00.000"})";
// A null date is acceptable in a pending photo: the "one of each kind" row expects this record to
// be stored.
const QByteArray kPending = R"({"id":"pp1","imagePath":"photos/pending/x.jpg","date":null})";

// The application folder's files apart from the store's own (the journal, the library's lock).
QStringList appTree(const TempLibrary& library) {
    QStringList out;
    for (const auto& file : library.files(QStringLiteral("Tarnwick"))) {
        // The prefix test also drops files SQLite may keep beside the database, such as
        // journal.db-wal, whose presence would make the lists unpredictable.
        if (!file.startsWith(QStringLiteral("Tarnwick/journal.db")) && file != QStringLiteral("Tarnwick/.library-lock"))
            out << file.mid(QStringLiteral("Tarnwick/").size());
    }
    // Paths are relative to the application folder. Folders without files do not show up, so a
    // test that cares about an empty one has to ask library.exists().
    return out;
}

// Row counts in the order catches, trips, pois, pending_photos; the stored and read columns are
// written in that same order. The file is opened separately from the service under test, so the
// counts show what was committed.
QList<int> storedCounts(const TempLibrary& library) {
    SqlDatabase db(library.appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
    QList<int> out;
    // Table names are joined into the text because SQL parameters can stand for values but not for
    // identifiers.
    for (const auto& table : {"catches", "trips", "pois", "pending_photos"})
        out << int(db.select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)).first().int64(QStringLiteral("n")));
    return out;
}

// Gives nullopt as long as no import has finished on this library, which is how the failure tests
// tell a retry is still due.
std::optional<QString> marker(const TempLibrary& library) {
    return JournalDatabase(library.appPath(QStringLiteral("journal.db"))).getMigrationState(QStringLiteral("json_import_v1"));
}

// A key ending in a slash makes a folder and its value is ignored; any other key makes a file with
// those bytes. That is the way to lay an empty folder, which no file path could express.
void lay(const TempLibrary& library, const Tree& tree) {
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')))
            library.makeFolder(QStringLiteral("Tarnwick/") + it.key());
        else
            library.writeFile(QStringLiteral("Tarnwick/") + it.key(), it.value());
    }
}

} // namespace

// Every test function builds its own TempLibrary, so cases do not see each other's files and can
// run in any order or alone.
class TestLegacyJournalImport : public QObject {
    Q_OBJECT
private slots:
    // One row per folder layout. The after lists are compared in order, so they must be written
    // sorted by path.
    void importsFolderTrees_data() {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<int>>("stored");  // catches, trips, pois, pending
        QTest::addColumn<int>("quarantined");    // -1: the import does not run
        QTest::addColumn<QString>("backup");     // the folder the data folder became
        QTest::addColumn<QList<int>>("read");    // records read, when not the ones stored

        // With nothing to import there is no summary line and no backup, yet the test still
        // expects the "done" marker.
        QTest::newRow("no data folder") << Tree{} << QStringList{} << QList<int>{0, 0, 0, 0} << -1 << QString() << QList<int>{};
        // An existing but empty data folder does count as a run: it is renamed and a summary with
        // zeros is logged. The after list is empty because only files are listed.
        QTest::newRow("data folder without sub-folders")
            << Tree{{"data/", {}}} << QStringList{} << QList<int>{0, 0, 0, 0} << 0 << "data.backup.pre-sqlite" << QList<int>{};
        // The bad trip is moved out to quarantine, so the backup lacks it. The text file is
        // neither read nor counted and simply travels with the renamed folder.
        QTest::newRow("two catches, bad trip JSON, text file among pois")
            << Tree{{"data/catches/a.json", kCatch1}, {"data/catches/b.json", kCatch2}, {"data/trips/bad.json", "{not json"},
                    {"data/pois/notes.txt", "hello"}}
            << QStringList{"data.backup.pre-sqlite/catches/a.json", "data.backup.pre-sqlite/catches/b.json",
                           "data.backup.pre-sqlite/pois/notes.txt", "quarantine/bad.json"}
            << QList<int>{2, 0, 0, 0} << 1 << "data.backup.pre-sqlite" << QList<int>{};
        QTest::newRow("one of each kind")
            << Tree{{"data/catches/c.json", kCatch1}, {"data/trips/t.json", kTrip}, {"data/pois/p.json", kPoi}, {"data/pending/x.json", kPending}}
            << QStringList{"data.backup.pre-sqlite/catches/c.json", "data.backup.pre-sqlite/pending/x.json",
                           "data.backup.pre-sqlite/pois/p.json", "data.backup.pre-sqlite/trips/t.json"}
            << QList<int>{1, 1, 1, 1} << 0 << "data.backup.pre-sqlite" << QList<int>{};
        QTest::newRow("trip file holding an array") << Tree{{"data/trips/t.json", "[1, 2]"}} << QStringList{"quarantine/t.json"}
                                                    << QList<int>{0, 0, 0, 0} << 1 << "data.backup.pre-sqlite" << QList<int>{};
        // 120,000 bytes of balanced brackets: well-formed and far below the 16 MiB limit, so size
        // is not what rejects it. The reader has to survive the nesting and put the file aside.
        QTest::newRow("nested past any sane depth") << Tree{{"data/catches/deep.json", QByteArray(60000, '[') + QByteArray(60000, ']')}}
                                                    << QStringList{"quarantine/deep.json"} << QList<int>{0, 0, 0, 0} << 1
                                                    << "data.backup.pre-sqlite" << QList<int>{};
        // Valid JSON is not enough; a record lacking a required field is treated like a corrupt
        // file.
        QTest::newRow("catch without title") << Tree{{"data/catches/c.json", kCatchNoTitle}} << QStringList{"quarantine/c.json"}
                                             << QList<int>{0, 0, 0, 0} << 1 << "data.backup.pre-sqlite" << QList<int>{};
        // The bytes ff and fe cannot occur in UTF-8, so the file has to be refused rather than
        // stored with replacement characters.
        QTest::newRow("not UTF-8") << Tree{{"data/pending/p.json", "{\"id\":\"\xff\xfe\"}"}} << QStringList{"quarantine/p.json"}
                                   << QList<int>{0, 0, 0, 0} << 1 << "data.backup.pre-sqlite" << QList<int>{};
        // The extension is matched case-sensitively. A skipped file is not corrupt, so quarantined
        // stays 0 and the file goes along into the backup.
        QTest::newRow("upper-case extension is left alone")
            << Tree{{"data/catches/A.JSON", kCatch1}} << QStringList{"data.backup.pre-sqlite/catches/A.JSON"} << QList<int>{0, 0, 0, 0} << 0
            << "data.backup.pre-sqlite" << QList<int>{};
        QTest::newRow("nested folders are not read")
            << Tree{{"data/catches/deeper/c.json", kCatch1}} << QStringList{"data.backup.pre-sqlite/catches/deeper/c.json"}
            << QList<int>{0, 0, 0, 0} << 0 << "data.backup.pre-sqlite" << QList<int>{};
        // The two files have identical bytes and must still give two rows, so an id derived from
        // the content alone would fail here.
        QTest::newRow("records without id each get one") << Tree{{"data/catches/a.json", kCatchNoId}, {"data/catches/b.json", kCatchNoId}}
                                                         << QStringList{"data.backup.pre-sqlite/catches/a.json", "data.backup.pre-sqlite/catches/b.json"}
                                                         << QList<int>{2, 0, 0, 0} << 0 << "data.backup.pre-sqlite" << QList<int>{};
        // The one row where read and stored differ: the summary reports 2 catches read while the
        // table ends up with 1.
        QTest::newRow("same id twice keeps one row") << Tree{{"data/catches/a.json", kCatch1}, {"data/catches/b.json", kCatch1}}
                                                     << QStringList{"data.backup.pre-sqlite/catches/a.json", "data.backup.pre-sqlite/catches/b.json"}
                                                     << QList<int>{1, 0, 0, 0} << 0 << "data.backup.pre-sqlite" << QList<int>{2, 0, 0, 0};
        // Quarantine is a single flat folder, so catches/x.json and trips/x.json collide and one
        // gets -1 before its extension. In the sorted list x-1.json comes first, as '-' sorts
        // before '.'.
        QTest::newRow("one name in two sub-folders: both kept")
            << Tree{{"data/catches/x.json", "oops"}, {"data/trips/x.json", "[]"}} << QStringList{"quarantine/x-1.json", "quarantine/x.json"}
            << QList<int>{0, 0, 0, 0} << 2 << "data.backup.pre-sqlite" << QList<int>{};
        QTest::newRow("quarantine already holds the name")
            << Tree{{"quarantine/bad.json", "earlier"}, {"data/trips/bad.json", "{"}} << QStringList{"quarantine/bad-1.json", "quarantine/bad.json"}
            << QList<int>{0, 0, 0, 0} << 1 << "data.backup.pre-sqlite" << QList<int>{};
        // The old backup is not a source: its catch is not imported, hence 1 stored and not 2. The
        // numbered folder is listed first because '.' sorts before '/'.
        QTest::newRow("an earlier backup is kept, the data folder numbered")
            << Tree{{"data.backup.pre-sqlite/catches/old.json", kCatch2}, {"data/catches/a.json", kCatch1}, {"data/catches/readme.md", "x"}}
            << QStringList{"data.backup.pre-sqlite.1/catches/a.json", "data.backup.pre-sqlite.1/catches/readme.md",
                           "data.backup.pre-sqlite/catches/old.json"}
            << QList<int>{1, 0, 0, 0} << 0 << "data.backup.pre-sqlite.1" << QList<int>{};
        // The plain name and .1 are both taken, even though those folders are empty, so the data
        // folder becomes .2.
        QTest::newRow("the next free number")
            << Tree{{"data.backup.pre-sqlite/", {}}, {"data.backup.pre-sqlite.1/", {}}, {"data/catches/a.json", kCatch1}}
            << QStringList{"data.backup.pre-sqlite.2/catches/a.json"} << QList<int>{1, 0, 0, 0} << 0 << "data.backup.pre-sqlite.2" << QList<int>{};
    }
    void importsFolderTrees() {
        QFETCH(Tree, tree);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, stored);
        QFETCH(int, quarantined);
        QFETCH(QString, backup);
        QFETCH(QList<int>, read);
        // An empty read column means every record read was also stored, so the summary is checked
        // against the stored counts.
        if (read.isEmpty())
            read = stored;
        TempLibrary library;
        lay(library, tree);
        LogCapture log;
        DatabaseService service;
        runTask(service.configure(library.root()));

        QCOMPARE(appTree(library), after);
        QCOMPARE(storedCounts(library), stored);
        // Expected in every row, including the one without a data folder: the marker says the
        // question is settled, not that something was imported.
        QCOMPARE(marker(library), QStringLiteral("done"));
        QVERIFY(!library.exists(QStringLiteral("Tarnwick/data")));
        if (!backup.isEmpty())
            QVERIFY(library.exists(QStringLiteral("Tarnwick/") + backup));

        const auto summaries = log.startingWith(kTag, QStringLiteral("JSON \u2192 SQLite migration complete in "));
        const auto warnings = log.startingWith(kTag, QStringLiteral("Corrupt file quarantined during migration: "));
        // No run means no summary, so the case has to end here before summaries.first() is used.
        if (quarantined < 0) {
            QCOMPARE(log.messages(kTag).size(), 1); // only "Configured with path: ..."
            return;
        }
        QCOMPARE(summaries.size(), 1);
        // Only the duration is left open. For "same id twice" the text must end in "2 catches, 0
        // trips, 0 pois, 0 pending, 0 quarantined". The anchors make any extra text fail.
        QVERIFY2(QRegularExpression(QStringLiteral("^JSON \u2192 SQLite migration complete in \\d+ms: %1 catches, %2 trips, %3 pois, "
                                                   "%4 pending, %5 quarantined$")
                                        .arg(read[0]).arg(read[1]).arg(read[2]).arg(read[3]).arg(quarantined))
                     .match(summaries.first().message)
                     .hasMatch(),
                 qPrintable(summaries.first().message));
        // The expected levels rise with the outcome: 800 for the summary, 900 for a quarantined
        // file, 1000 for a failed run.
        QCOMPARE(summaries.first().level, 800);
        QCOMPARE(warnings.size(), quarantined);
        QCOMPARE(service.quarantinedCount(), quarantined);
        for (const auto& w : warnings) {
            // The warning names the place the file was found, under data/, although that folder
            // has been renamed by the time of this check.
            QVERIFY(w.message.contains(library.appPath(QStringLiteral("data/")))); // the full path
            QVERIFY(w.error.has_value());
            QCOMPARE(w.level, 900);
        }
    }

    // The table above compares names only; this test reads the contents, to prove that the earlier
    // file kept its bytes and the new one took the -1 name.
    void quarantineNeverOverwrites() {
        TempLibrary library;
        lay(library, {{"quarantine/bad.json", "earlier"}, {"data/trips/bad.json", "{"}});
        DatabaseService service;
        runTask(service.configure(library.root()));
        QCOMPARE(library.readFile(QStringLiteral("Tarnwick/quarantine/bad.json")), QByteArray("earlier"));
        QCOMPARE(library.readFile(QStringLiteral("Tarnwick/quarantine/bad-1.json")), QByteArray("{"));
    }

    // A run that fails stores nothing, writes no marker, does not fail configure, and runs again at
    // the next start.
    void failedRunIsRetried_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("transaction aborted midway") << "trigger";
        QTest::newRow("quarantine cannot be made") << "quarantineIsFile";
    }
    void failedRunIsRetried() {
        QFETCH(QString, fault);
        TempLibrary library;
        // The bad poi is needed for the quarantineIsFile case: without a file to put aside, the
        // blocked quarantine folder would never matter.
        lay(library, {{"data/catches/a.json", kCatch1}, {"data/trips/t.json", kTrip}, {"data/pois/bad.json", "nope"}});
        const QString dbPath = library.appPath(QStringLiteral("journal.db"));
        if (fault == QStringLiteral("trigger")) {
            JournalDatabase journal(dbPath);
            journal.getMigrationState(QStringLiteral("json_import_v1"));
            // RAISE(ABORT) undoes only the failing statement. A catch inserted earlier in the same
            // transaction disappears only if the import rolls the whole transaction back, which
            // the zero counts below verify.
            journal.sql().execute(QStringLiteral("CREATE TRIGGER refuse_trips BEFORE INSERT ON trips BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            // A plain file already holding the name makes it impossible to create a folder there.
            library.writeFile(QStringLiteral("Tarnwick/quarantine"), "a file");
        }
        {
            // The block ends the first service's life before the library is inspected and
            // configured again, as a restart would.
            LogCapture log;
            DatabaseService service;
            runTask(service.configure(library.root())); // completes normally
            QVERIFY(service.hasDatabase());
            const auto errors = log.startingWith(kTag, QStringLiteral("JSON \u2192 SQLite migration failed; will retry next launch"));
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.first().level, 1000);
            QVERIFY(errors.first().error.has_value());
            QVERIFY(log.startingWith(kTag, QStringLiteral("JSON \u2192 SQLite migration complete")).isEmpty());
        }
        QCOMPARE(storedCounts(library), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(marker(library), std::nullopt);
        // The records must still be under data/, because that is where the next start looks for
        // them.
        QVERIFY(library.exists(QStringLiteral("Tarnwick/data/catches/a.json")));

        if (fault == QStringLiteral("trigger")) {
            JournalDatabase(dbPath).sql().execute(QStringLiteral("DROP TRIGGER refuse_trips"));
        } else {
            QFile::remove(library.appPath(QStringLiteral("quarantine")));
        }
        // With the fault removed the same library imports fully: one catch and one trip stored,
        // the bad poi put aside, hence {1, 1, 0, 0}.
        DatabaseService nextStart;
        runTask(nextStart.configure(library.root()));
        QCOMPARE(storedCounts(library), (QList<int>{1, 1, 0, 0}));
        QCOMPARE(marker(library), QStringLiteral("done"));
        QVERIFY(library.exists(QStringLiteral("Tarnwick/data.backup.pre-sqlite/catches/a.json")));
    }

    // A folder that is there but cannot be listed is no empty journal: the run fails, nothing is
    // moved or marked, and the next start imports everything.
    void unlistableFolderFailsTheRun_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::newRow("data/ itself") << "data" << 0;
        // Without the execute bit the names in data/ can be listed but nothing below it can be
        // reached, so a listing that succeeds does not prove the records are readable.
        QTest::newRow("data/ readable but not searchable") << "data" << 0444;
        QTest::newRow("a sub-folder") << "data/trips" << 0;
    }
    void unlistableFolderFailsTheRun() {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        TempLibrary library;
        lay(library, {{"data/catches/a.json", kCatch1}, {"data/trips/t.json", kTrip}});
        const QByteArray path = QFile::encodeName(library.appPath(folder));
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        {
            // Root is not held back by mode bits, so these cases mean something only while
            // permissions are enforced. The guard covers just this block.
            PermissionsEnforced asAnAngler;
            LogCapture log;
            DatabaseService service;
            runTask(service.configure(library.root()));
            QVERIFY(service.hasDatabase());
            const auto errors = log.startingWith(kTag, QStringLiteral("JSON \u2192 SQLite migration failed; will retry next launch"));
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors.first().error.has_value());
            QVERIFY(log.startingWith(kTag, QStringLiteral("JSON \u2192 SQLite migration complete")).isEmpty());
        }
        // Access has to come back before the checks: exists() on data/trips/t.json needs search
        // permission on its parent folders, and so does the next import.
        QCOMPARE(::chmod(path.constData(), 0755), 0);
        QCOMPARE(marker(library), std::nullopt);
        QCOMPARE(storedCounts(library), (QList<int>{0, 0, 0, 0}));
        QVERIFY(library.exists(QStringLiteral("Tarnwick/data/trips/t.json")));
        QVERIFY(!library.exists(QStringLiteral("Tarnwick/data.backup.pre-sqlite")));

        DatabaseService nextStart;
        runTask(nextStart.configure(library.root()));
        QCOMPARE(storedCounts(library), (QList<int>{1, 1, 0, 0}));
        QCOMPARE(marker(library), QStringLiteral("done"));
    }

    // Only regular files are read: a FIFO would block the start for ever and a link to a device
    // never ends. Those and an oversized file are put aside; the rest is imported.
    void filesThatAreNoRecordsAreQuarantined() {
        TempLibrary library;
        lay(library, {{"data/catches/a.json", kCatch1}, {"data/trips/t.json", kTrip}});
        const QString catches = library.appPath(QStringLiteral("data/catches")) + QLatin1Char('/');
        QCOMPARE(::mkfifo(QFile::encodeName(catches + QStringLiteral("fifo.json")).constData(), 0644), 0);
        // The link's own name looks like a record; only a look at its target shows a device that
        // yields zeros without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), catches + QStringLiteral("zero.json")));
        QFile huge(library.appPath(QStringLiteral("data/pois/huge.json")));
        // No poi was laid, so the folder must be made before the file can be opened; constructing
        // the QFile above does not touch the disk.
        QVERIFY(QDir().mkpath(library.appPath(QStringLiteral("data/pois"))));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 16,777,217 bytes, one more than 16 MiB, so the limit is tested at its edge.
        QVERIFY(huge.resize(16 * 1024 * 1024 + 1)); // sparse: nothing is written
        huge.close();

        LogCapture log;
        DatabaseService service;
        runTask(service.configure(library.root()));

        QCOMPARE(storedCounts(library), (QList<int>{1, 1, 0, 0}));
        QCOMPARE(marker(library), QStringLiteral("done"));
        QCOMPARE(service.quarantinedCount(), 3);
        const QFileInfo fifo(library.appPath(QStringLiteral("quarantine/fifo.json")));
        // Still a FIFO after the move: it was renamed as it stood, not opened and copied.
        QVERIFY(fifo.exists() && !fifo.isFile());
        // The link itself must be moved. isSymLink() looks at the link, whereas isFile() would
        // look at /dev/zero.
        QVERIFY(QFileInfo(library.appPath(QStringLiteral("quarantine/zero.json"))).isSymLink());
        QVERIFY(library.exists(QStringLiteral("Tarnwick/quarantine/huge.json")));
        QStringList reasons;
        for (const auto& w : log.startingWith(kTag, QStringLiteral("Corrupt file quarantined during migration: ")))
            reasons << w.error.value_or(QString());
        reasons.sort();
        QCOMPARE(reasons.size(), 3);
        // The two are the FIFO and the link to the device; the oversized file is a regular one and
        // has its own reason below.
        QVERIFY2(reasons.filter(QStringLiteral("Not a regular file")).size() == 2, qPrintable(reasons.join(" | ")));
        QVERIFY2(reasons.filter(QStringLiteral("The file is larger than 16 MiB")).size() == 1, qPrintable(reasons.join(" | ")));
    }

    // A run stopped after its commit but before the data folder was put away runs again at the
    // next start: records read without an id must be replaced, not added a second time.
    void rerunAfterCommitReplacesRecordsWithoutId() {
        TempLibrary library;
        // The copy gets another title, so the two records without an id differ in content as well
        // as in file name. The third has its own id, as a contrast.
        QByteArray otherNoId = kCatchNoId;
        otherNoId.replace("Roach", "Rudd");
        lay(library, {{"data/catches/a.json", kCatchNoId}, {"data/catches/b.json", otherNoId}, {"data/catches/c.json", kCatch1}});
        {
            DatabaseService service;
            runTask(service.configure(library.root()));
        }
        QCOMPARE(storedCounts(library), (QList<int>{3, 0, 0, 0}));
        // Sorted by id, so two runs can be compared without depending on the order in which rows
        // were inserted.
        const auto ids = [&library] {
            SqlDatabase db(library.appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
            QStringList out;
            for (const auto& row : db.select(QStringLiteral("SELECT id FROM catches ORDER BY id"))) out << row.text(QStringLiteral("id"));
            return out;
        };
        const QStringList first = ids();

        // Back to where the stopped run left things: records committed, no marker, data in place.
        JournalDatabase(library.appPath(QStringLiteral("journal.db"))).sql().execute(QStringLiteral("DELETE FROM journal_migration_states"));
        // Renaming the backup restores the same paths and bytes the first run read. The target
        // name is free because that run moved data/ away.
        QVERIFY(QDir().rename(library.appPath(QStringLiteral("data.backup.pre-sqlite")), library.appPath(QStringLiteral("data"))));
        {
            DatabaseService nextStart;
            runTask(nextStart.configure(library.root()));
        }
        // Three again, not five: with fresh ids the two records without one would have been added
        // beside the old rows, while c1 merely replaces itself.
        QCOMPARE(storedCounts(library), (QList<int>{3, 0, 0, 0}));
        // Equal lists show that made-up ids are repeatable from run to run; a random id would fail
        // here even if the count were right.
        QCOMPARE(ids(), first);
        QVERIFY(first.contains(QStringLiteral("c1")));
    }

    void markedLibraryIsNeverImportedAgain() {
        TempLibrary library;
        // The first start finds an application folder without data/, so it sets the marker without
        // importing anything.
        library.ensureAppFolder();
        {
            DatabaseService service;
            runTask(service.configure(library.root()));
        }
        QCOMPARE(marker(library), QStringLiteral("done"));
        lay(library, {{"data/catches/a.json", kCatch1}});
        // Created after the first service has finished, so only messages from the later start are
        // counted.
        LogCapture log;
        DatabaseService later;
        runTask(later.configure(library.root()));
        QCOMPARE(storedCounts(library), (QList<int>{0, 0, 0, 0}));
        // The late data folder is left where it is: neither read nor renamed to a backup.
        QVERIFY(library.exists(QStringLiteral("Tarnwick/data/catches/a.json")));
        // The single message is the configuration line; a second one would mean the import had run
        // or failed.
        QCOMPARE(log.messages(kTag).size(), 1);
    }
};

// The guiless main starts a QCoreApplication, so no display is needed. The moc file is included
// below because a Q_OBJECT class defined in a .cpp needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(TestLegacyJournalImport)
#include "test_legacy_journal_import.moc"
