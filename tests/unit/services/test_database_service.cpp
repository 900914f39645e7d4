/*
 * Runs DatabaseService against real SQLite journals in temporary library folders and checks
 * validation, storage, switching of libraries and the wording of failures. Tests that need a
 * service build their own, so stored records and the configured root do not carry over; the
 * replaced Clock does, and cleanup() puts it back. Most flows call configure() with a library root
 * and then drive the service's coroutines to their end with runTask(). Results are read back
 * through the service, from captured log lines, or over a second connection to the journal file.
 */
#include "core/sql/sql_database.h"
#include "data/journal_database.h"
#include "providers/sync_provider.h"
#include "services/database_service.h"
#include "utils/log.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/run_task.h"
#include "support/small_disk.h"
#include "support/temp_library.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <qcoro/qcorotask.h>

using namespace tarnwick;

namespace {

const QString kTag = QStringLiteral("DatabaseService");
// Version 4 UUIDs in lower case only: the third group must start with 4 and the fourth with 8, 9,
// a or b. The anchors reject anything before or after the identifier.
const QString kUuidPattern = QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// The defaults pass validation, so a test changes just the value it is about. The id is left
// unset, which lets tests see whether a save gave one.
CatchPtr makeCatch(double latitude = 53.3, double longitude = -6.2, std::optional<double> weight = std::nullopt,
                   std::optional<double> length = std::nullopt) {
    auto c = std::make_shared<Catch>();
    c->title = QStringLiteral("Pike");
    c->latitude = latitude;
    c->longitude = longitude;
    c->weightGrams = weight;
    c->lengthMm = length;
    c->imagePaths = {QStringLiteral("photos/2024/05/a.jpg")};
    c->date = DateTime::local(2024, 5, 17, 6, 30);
    return c;
}

// Only the date varies, because it is the field the trip tests validate and look up by.
FishingTripPtr makeTrip(const DateTime& date) {
    auto t = std::make_shared<FishingTrip>();
    t->date = date;
    t->latitude = 53.3;
    t->longitude = -6.2;
    return t;
}

// Counts over a connection of its own, so the number comes from the file and not from anything the
// service holds. The table name is joined into the SQL as it stands, so pass fixed names only.
qint64 rows(const TempLibrary& library, const QString& table) {
    SqlDatabase db(library.appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
    return db.select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().int64(QStringLiteral("n"));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// slot of the same name without that ending.
class TestDatabaseService : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row, even when a check has failed and returned early, so
    // the frozen time of tripValidation cannot leak into later tests.
    void cleanup() { Clock::reset(); }

    // Compares addresses, not contents: both calls must give the very same object.
    void theProgramHasOneInstance() { QCOMPARE(&DatabaseService::instance(), &DatabaseService::instance()); }

    // Without configure() there is no store, yet the calls must finish normally: saves still hand
    // out an identifier, list reads come back empty and the lookup by date gives null.
    void beforeConfigureReadsAreEmptyAndSavesStoreNothing() {
        DatabaseService service;
        LogCapture log;
        auto c = makeCatch();
        runTask(service.saveCatch(c));
        QVERIFY2(QRegularExpression(kUuidPattern).match(c->id).hasMatch(), qPrintable(c->id));
        const QString given = c->id;
        runTask(service.saveCatch(c));
        QCOMPARE(c->id, given); // an identifier is kept
        auto photo = std::make_shared<PendingPhoto>();
        runTask(service.savePendingPhoto(photo));
        QVERIFY(!photo->id.isEmpty());
        QVERIFY(runTask(service.getAllCatches()).isEmpty());
        QVERIFY(runTask(service.getAllTrips()).isEmpty());
        QVERIFY(runTask(service.getAllPendingPhotos()).isEmpty());
        QVERIFY(runTask(service.getPoisForVenue(QStringLiteral("x"))).isEmpty());
        QCOMPARE(runTask(service.getTripByDate(DateTime::local(2024, 5, 17))), nullptr);
        runTask(service.deleteCatch(QStringLiteral("x")));
        runTask(service.clearAll());
        // Lines such as "Saved catch" or "All data cleared" would claim a write that never took
        // place, so the log has to stay silent here.
        QVERIFY(log.messages(kTag).isEmpty());
        // Validation still runs.
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(service.saveCatch(makeCatch(91))));
    }

    // An empty warnings list marks a row as valid; otherwise it holds the exact log lines, in
    // order, that the refused save must write.
    void catchValidation_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("weight"); // NaN: none
        QTest::addColumn<double>("length");
        QTest::addColumn<QStringList>("warnings");
        const double none = std::nan("");
        // The coordinate limits belong to the valid range, so 90.0 and -180.0 pass. The size
        // limits do not: 499999.9 g passes while 500000.0 g is refused further down.
        QTest::newRow("bounds are valid") << 90.0 << -180.0 << none << none << QStringList{};
        QTest::newRow("other bounds") << -90.0 << 180.0 << 499999.9 << 4999.9 << QStringList{};
        // Sizes are checked against an upper limit only, so a weight of -5.0 and a length of 0.0
        // are accepted.
        QTest::newRow("zero and negative sizes pass") << 0.0 << 0.0 << -5.0 << 0.0 << QStringList{};
        QTest::newRow("latitude just over")
            << 90.5 << 0.0 << none << none << QStringList{"Catch validation: latitude \u2014 Latitude must be between -90 and 90, got 90.5"};
        QTest::newRow("longitude under")
            << 0.0 << -180.25 << none << none << QStringList{"Catch validation: longitude \u2014 Longitude must be between -180 and 180, got -180.25"};
        // Validation does not stop at the first fault: latitude 95.0 and weight 600000.0 give two
        // warnings from a single save, latitude first.
        QTest::newRow("latitude and weight, in order")
            << 95.0 << 0.0 << 600000.0 << none
            << QStringList{"Catch validation: latitude \u2014 Latitude must be between -90 and 90, got 95.0",
                           "Catch validation: weightGrams \u2014 Weight must be under 500kg (500000g), got 600000.0g"};
        QTest::newRow("weight at the limit")
            << 0.0 << 0.0 << 500000.0 << none << QStringList{"Catch validation: weightGrams \u2014 Weight must be under 500kg (500000g), got 500000.0g"};
        QTest::newRow("length at the limit")
            << 0.0 << 0.0 << none << 5000.0 << QStringList{"Catch validation: lengthMm \u2014 Length must be under 5m (5000mm), got 5000.0mm"};
        // Whole numbers are otherwise written with ".0", as in 95.0, but a value this large comes
        // out as 1e+21 with no decimal part.
        QTest::newRow("huge weight in exponent form")
            << 0.0 << 0.0 << 1e21 << none << QStringList{"Catch validation: weightGrams \u2014 Weight must be under 500kg (500000g), got 1e+21g"};
    }
    void catchValidation() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, weight);
        QFETCH(double, length);
        QFETCH(QStringList, warnings);
        // An unconfigured service is enough, because validation runs whether or not there is a
        // database.
        DatabaseService service;
        LogCapture log;
        // NaN has to be found with std::isnan, as it compares unequal even to itself. It becomes
        // an empty optional, which is how a catch without that size is expressed.
        auto c = makeCatch(latitude, longitude, std::isnan(weight) ? std::nullopt : std::optional(weight),
                           std::isnan(length) ? std::nullopt : std::optional(length));
        if (warnings.isEmpty()) {
            runTask(service.saveCatch(c));
            QVERIFY(!c->id.isEmpty());
            return;
        }
        // Caught by hand so that the message can be compared too. The exception carries only the
        // general text; which field was wrong, and its value, is found in the log.
        try {
            runTask(service.saveCatch(c));
            QFAIL("expected ValidationException");
        } catch (const ValidationException& e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid catch data"));
        }
        QCOMPARE(c->id, QString()); // nothing happened to the record
        QCOMPARE(log.messages(kTag), warnings);
        // The details are logged as plain entries at level 900, with no error object attached.
        for (const auto& entry : log.entries(kTag)) {
            QCOMPARE(entry.level, 900);
            QCOMPARE(entry.error, std::nullopt);
        }
    }

    // The offset counts days from the frozen time in tripValidation(), and hour and minute replace
    // the time on that day.
    void tripValidation_data() {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("valid");
        // The frozen time is 23:30, so 23:59 still lies 29 minutes ahead and is valid all the
        // same: the limit is the end of the day, not the present moment.
        QTest::newRow("today 23:59") << 0 << 23 << 59 << true;
        // Only 30 minutes after the frozen time, but already the next calendar day, so it is
        // refused.
        QTest::newRow("tomorrow 00:00") << 1 << 0 << 0 << false;
        QTest::newRow("long ago") << -4000 << 12 << 0 << true;
    }
    void tripValidation() {
        QFETCH(int, dayOffset);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, valid);
        // The evening before the clocks go forward in Dublin: tomorrow starts fewer than 24 h after now.
        const DateTime now = DateTime::local(2024, 3, 30, 23, 30);
        // The lambda holds its own copy of the time, so it stays usable until cleanup() resets the
        // clock, after this function's locals are gone.
        Clock::setNowForTesting([now] { return now; });
        const DateTime day = now.addDays(dayOffset);
        const DateTime date = DateTime::local(day.year(), day.month(), day.day(), hour, minute);
        DatabaseService service;
        LogCapture log;
        auto trip = makeTrip(date);
        if (valid) {
            runTask(service.saveTrip(trip));
            QVERIFY(!trip->id.isEmpty());
            return;
        }
        try {
            runTask(service.saveTrip(trip));
            QFAIL("expected ValidationException");
        } catch (const ValidationException& e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid trip data"));
        }
        // The warning quotes the refused date in ISO 8601 form, so the expected text is built from
        // the same value.
        QCOMPARE(log.messages(kTag), QStringList({QStringLiteral("Trip validation: date \u2014 Trip date must not be in the future, got ") +
                                                  date.toIso8601String()}));
        QVERIFY(trip->id.isEmpty());
    }

    // Takes the four kinds of record through save and delete. The log capture starts after
    // configure(), so the "Configured with path" line is not part of the list expected below.
    void savesReadsAndDeletesLog() {
        TempLibrary library;
        DatabaseService service;
        runTask(service.configure(library.root()));
        LogCapture log;
        auto c = makeCatch();
        runTask(service.saveCatch(c));
        QCOMPARE(runTask(service.getAllCatches()).first()->id, c->id);
        auto trip = makeTrip(DateTime::local(2024, 5, 17, 18));
        runTask(service.saveTrip(trip));
        // The trip was saved for 18:00 and is asked for with 01:00, so the lookup must go by
        // calendar day and ignore the time.
        QCOMPARE(runTask(service.getTripByDate(DateTime::local(2024, 5, 17, 1)))->id, trip->id);
        auto poi = std::make_shared<Poi>();
        poi->venueName = QStringLiteral("Lough Ree");
        poi->type = QStringLiteral("parking");
        runTask(service.savePoi(poi));
        QCOMPARE(runTask(service.getPoisForVenue(QStringLiteral("Lough Ree"))).size(), 1);
        auto photo = std::make_shared<PendingPhoto>();
        photo->imagePath = QStringLiteral("photos/pending/x.jpg");
        runTask(service.savePendingPhoto(photo));
        runTask(service.deleteCatch(c->id));
        // Deleting an identifier that does not exist is no error, and it is logged just like a
        // real deletion.
        runTask(service.deleteTrip(QStringLiteral("unknown")));
        runTask(service.deletePoi(poi->id));
        runTask(service.deletePendingPhoto(photo->id));
        // This is the whole list for the tag, so it also proves that the reads in between log
        // nothing.
        QCOMPARE(log.messages(kTag),
                 QStringList({"Saved catch " + c->id, "Saved trip " + trip->id, "Saved POI " + poi->id, "Saved pending photo " + photo->id,
                              "Deleted catch " + c->id, QStringLiteral("Deleted trip unknown"), "Deleted POI " + poi->id,
                              "Deleted pending photo " + photo->id}));
        QVERIFY(runTask(service.getAllCatches()).isEmpty());
    }

    // configure() with the root already in use must do nothing, while another root must replace
    // the open journal and leave the first one's data on disk.
    void configureOnceAndSwitchLibraries() {
        TempLibrary first;
        TempLibrary second;
        DatabaseService service;
        LogCapture log;
        runTask(service.configure(first.root()));
        QVERIFY(first.exists(QStringLiteral("Tarnwick/journal.db")));
        QCOMPARE(log.messages(kTag), QStringList({QStringLiteral("Configured with path: ") + Log::path(first.root())}));
        runTask(service.saveCatch(makeCatch()));
        // Drops the lines of the first configure and the save, so that an empty log afterwards
        // proves the repeated configure was silent.
        log.clear();
        runTask(service.configure(first.root()));
        QVERIFY(log.messages(kTag).isEmpty());
        runTask(service.configure(second.root()));
        QCOMPARE(service.libraryRoot(), second.root());
        QVERIFY(runTask(service.getAllCatches()).isEmpty());
        // The service now points at the second library, so the first journal is counted straight
        // from its file.
        QCOMPARE(rows(first, QStringLiteral("catches")), 1);
    }

    // A configure that fails leaves no broken database behind: configuring the same folder again
    // tries afresh and, once the fault is gone, works.
    void failedConfigureIsRetried_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("application folder is a file") << "appFolderIsFile";
        QTest::newRow("journal is not a database") << "junkJournal";
        QTest::newRow("journal of another version") << "otherVersion";
    }
    void failedConfigureIsRetried() {
        QFETCH(QString, fault);
        TempLibrary library;
        if (fault == QStringLiteral("appFolderIsFile")) {
            // A file cannot take the name of an existing folder, so the folder has to go before
            // the file is written in its place.
            QDir(library.appFolder()).removeRecursively();
            library.writeFile(QStringLiteral("Tarnwick"), "not a folder");
        } else if (fault == QStringLiteral("junkJournal")) {
            // These 2048 bytes do not begin with the header of an SQLite file, so SQLite will not
            // accept it as a database.
            library.writeFile(QStringLiteral("Tarnwick/journal.db"), QByteArray(2048, 'x'));
        } else {
            // Creates the journal under a migration numbered 2, which configure() must refuse. The
            // connection closes at the end of this block, before the service opens the file.
            SqlDatabase db(library.appPath(QStringLiteral("journal.db")), SqlMigration{2, {}, {}});
            db.userVersion();
        }
        DatabaseService service;
        QVERIFY_THROWS_EXCEPTION(TarnwickError, runTask(service.configure(library.root())));
        QVERIFY(!service.hasDatabase());
        // Had the failed root been remembered, the second configure() would take it for the
        // library already in use and return quietly instead of throwing again.
        QCOMPARE(service.libraryRoot(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(TarnwickError, runTask(service.configure(library.root())));

        // One pair of removals serves the three faults. Where Tarnwick is a plain file the first
        // call removes it; where it is a folder that call fails and the second removes the
        // journal. The results are therefore not checked.
        QFile::remove(library.path(QStringLiteral("Tarnwick")));
        QFile::remove(library.appPath(QStringLiteral("journal.db")));
        runTask(service.configure(library.root()));
        QVERIFY(service.hasDatabase());
        runTask(service.saveCatch(makeCatch()));
        QCOMPARE(runTask(service.getAllCatches()).size(), 1);
    }

    // A disk or folder that refuses the journal's writes is named with what to do, never with
    // SQLite's words and its statement: on a full disk, deleting a catch or a pending photo and
    // Clear All Data; in a library folder made read-only meanwhile, a save (what a sync says too)
    // and a delete. Nothing changes.
    void aRefusedWriteSaysWhyAndWhatToDo_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("write");
        // The bare reason appears in two texts: errorText() adds advice after it,
        // syncFailureText() puts a lead-in before it.
        QTest::addColumn<QString>("reason");
        for (const char* write : {"delete catch", "delete pending photo", "clear all data"}) {
            QTest::newRow(qPrintable(QStringLiteral("full disk, ") + QLatin1String(write))) << "full" << write << "the disk is full";
        }
        for (const char* write : {"save catch", "delete catch"}) {
            QTest::newRow(qPrintable(QStringLiteral("read-only folder, ") + QLatin1String(write)))
                << "read-only" << write << "the folder is not writable";
        }
    }
    void aRefusedWriteSaysWhyAndWhatToDo() {
        QFETCH(QString, fault);
        QFETCH(QString, write);
        QFETCH(QString, reason);
        const bool full = fault == QStringLiteral("full");
        QTemporaryDir dir;
        // Declared after dir and so destroyed before it, which means the disk goes before the
        // directory holding its mount point is removed.
        std::optional<SmallDisk> disk;
        QString root = dir.path() + QStringLiteral("/Fishing");
        if (full) {
            disk.emplace(dir.path() + QStringLiteral("/disk"), "size=1m");
            // The skip ends only this row; the rows with a read-only folder still run.
            if (!disk->mounted()) QSKIP("No file system of its own can be mounted here (not root)");
            root = dir.path() + QStringLiteral("/disk/Fishing");
        }
        DatabaseService service;
        runTask(service.configure(root));
        QList<CatchPtr> saved;
        // The fault is set up after these saves, because configuring and filling the journal need
        // a folder that can be written to.
        for (int i = 0; i < 20; ++i) {
            CatchPtr record = makeCatch();
            record->imagePaths = {QStringLiteral("photos/2024/05/%1.jpg").arg(i)};
            runTask(service.saveCatch(record));
            saved.append(record);
        }
        auto pending = std::make_shared<PendingPhoto>();
        pending->imagePath = QStringLiteral("photos/pending/p.jpg");
        runTask(service.savePendingPhoto(pending));

        const QString appFolder = root + QStringLiteral("/Tarnwick");
        std::optional<PermissionsEnforced> enforced;
        if (full) {
            disk->fill();
        } else {
            // Taking write permission from the folder is enough, even though the journal file
            // keeps its own: SQLite has to create a helper file beside the database in order to
            // write.
            QVERIFY(QFile::setPermissions(appFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            enforced.emplace();
        }
        // The exception is kept, not checked on the spot, so that the permissions can be restored
        // first and both text functions can be given the same failure.
        std::exception_ptr failure;
        try {
            if (write == QStringLiteral("delete catch")) runTask(service.deleteCatch(saved.first()->id));
            else if (write == QStringLiteral("delete pending photo")) runTask(service.deletePendingPhoto(pending->id));
            else if (write == QStringLiteral("clear all data")) runTask(service.clearAll());
            else runTask(service.saveCatch(makeCatch()));
        } catch (...) {
            failure = std::current_exception();
        }
        enforced.reset();
        // Must come before the first check: a failing QVERIFY returns at once and would leave a
        // folder whose contents the temporary directory cannot delete.
        QFile::setPermissions(appFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(failure);
        const QString advice = full ? QStringLiteral("Free some space on that disk, then try again.")
                                    : QStringLiteral("Make the folder writable, or choose a library folder you can write to.");
        // For a full disk this gives "the disk is full. Free some space on that disk, then try
        // again."
        QCOMPARE(errorText(failure), reason + QStringLiteral(". ") + advice);
        QCOMPARE(syncFailureText(failure), QStringLiteral("Could not save to the journal: ") + reason);
        // The same service can still read after the refusal, and the 20 catches and the one
        // pending photo are untouched.
        QCOMPARE(runTask(service.getAllCatches()).size(), 20);
        QCOMPARE(runTask(service.getAllPendingPhotos()).size(), 1);
    }

    // A journal that SQLite writes no more because of what happened to the file names that, not
    // a folder that is writable: moved away, replaced by a copy or deleted while open; a
    // read-only file in a writable folder. Nothing is written.
    void aReadOnlyJournalSaysWhatHappened_data() {
        QTest::addColumn<QString>("happened");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice");
        const QString moved = QStringLiteral("the journal was moved or replaced while it was open");
        const QString again = QStringLiteral("Open the library again.");
        QTest::newRow("moved") << "moved" << moved << again;
        QTest::newRow("replaced") << "replaced" << moved << again;
        QTest::newRow("deleted") << "deleted" << moved << again;
        QTest::newRow("read-only file") << "read-only" << "the journal file is read-only"
                                        << "Make it writable, then open the library again.";
    }
    void aReadOnlyJournalSaysWhatHappened() {
        QFETCH(QString, happened);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        TempLibrary library;
        const QString journal = library.appPath(QStringLiteral("journal.db"));
        // Held by pointer because the read-only case has to close the service and open a new one.
        auto service = std::make_unique<DatabaseService>();
        runTask(service->configure(library.root()));
        runTask(service->saveCatch(makeCatch()));
        std::optional<PermissionsEnforced> enforced;
        if (happened == QStringLiteral("read-only")) {
            // A file that is already open keeps the access it was opened with, so the service must
            // be closed before the permission change can have an effect.
            service.reset();
            QVERIFY(QFile::setPermissions(journal, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            enforced.emplace();
        } else if (happened == QStringLiteral("moved")) {
            QVERIFY(QFile::rename(journal, journal + QStringLiteral(".moved")));
        } else if (happened == QStringLiteral("replaced")) {
            // The copy has the same content and ends up under the same name, but it is a different
            // file from the one the service has open.
            QVERIFY(QFile::copy(journal, journal + QStringLiteral(".copy")));
            QVERIFY(QFile::remove(journal));
            QVERIFY(QFile::rename(journal + QStringLiteral(".copy"), journal));
        } else {
            QVERIFY(QFile::remove(journal));
        }
        std::exception_ptr failure;
        try {
            // For the read-only file the refusal may come from configure() or from the save, so
            // both stand inside the try.
            if (!service) {
                service = std::make_unique<DatabaseService>();
                runTask(service->configure(library.root()));
            }
            runTask(service->saveCatch(makeCatch()));
        } catch (...) {
            failure = std::current_exception();
        }
        enforced.reset();
        QVERIFY(failure);
        QCOMPARE(errorText(failure), reason + QStringLiteral(". ") + advice);
        QCOMPARE(syncFailureText(failure), QStringLiteral("Could not save to the journal: ") + reason);
        // Matters for the read-only case. Where no file is left under that name the call simply
        // fails, and its result is ignored.
        QFile::setPermissions(journal, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        service.reset();
        if (happened != QStringLiteral("deleted")) {
            DatabaseService reopened;
            runTask(reopened.configure(library.root()));
            // After a move the reopened library starts with a new, empty journal, hence 0. In the
            // other two cases the first catch is there and the refused second one is not, hence 1.
            QCOMPARE(runTask(reopened.getAllCatches()).size(), happened == QStringLiteral("moved") ? 0 : 1);
        }
    }

    // A statement SQLite refuses stays out of the text screens show (a schema statement runs to a
    // page); the message the logs' what() gives keeps it.
    void aRefusedStatementIsNotShown() {
        TempLibrary library;
        SqlDatabase db(library.path(QStringLiteral("x.db")), {});
        // Builds a statement of 921 characters: 7 for "SELECT ", 300 times 3 for the numbers and
        // 14 for the ending. It must be missing from text() and complete at the end of message().
        const QString statement = QStringLiteral("SELECT ") + QStringLiteral("1, ").repeated(300) + QStringLiteral("2 FROM nowhere");
        try {
            db.select(statement);
            QFAIL("a statement on a missing table must be refused");
        } catch (const SqlError& refused) {
            QCOMPARE(refused.text(), QStringLiteral("SqlError: no such table: nowhere (code 1)"));
            QVERIFY(refused.message().endsWith(statement));
        }
    }

    void clearAllIsOneTransactionAndKeepsTheMarker() {
        TempLibrary library;
        DatabaseService service;
        runTask(service.configure(library.root()));
        runTask(service.saveCatch(makeCatch()));
        runTask(service.saveTrip(makeTrip(DateTime::local(2024, 5, 17))));
        auto poi = std::make_shared<Poi>();
        poi->venueName = QStringLiteral("v");
        poi->type = QStringLiteral("parking");
        runTask(service.savePoi(poi));
        // A row in pending_photos is needed for the failure below, since SQLite runs a delete
        // trigger once per deleted row and an empty table would never fire it.
        auto photo = std::make_shared<PendingPhoto>();
        photo->imagePath = QStringLiteral("photos/pending/p.jpg");
        runTask(service.savePendingPhoto(photo));
        {
            SqlDatabase db(library.appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
            // Makes the delete on this one table fail. If clearAll() emptied the tables without a
            // common transaction, those cleared earlier would stay empty.
            db.execute(QStringLiteral("CREATE TRIGGER keep_pending BEFORE DELETE ON pending_photos BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        }
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(SqlError, runTask(service.clearAll()));
        for (const auto& table : {"catches", "trips", "pois", "pending_photos"})
            QCOMPARE(rows(library, QString::fromLatin1(table)), 1);
        QVERIFY(log.messages(kTag).isEmpty());
        {
            // Opened in a block of its own so that this connection is closed again before the
            // service writes.
            SqlDatabase db(library.appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
            db.execute(QStringLiteral("DROP TRIGGER keep_pending"));
        }
        runTask(service.clearAll());
        for (const auto& table : {"catches", "trips", "pois", "pending_photos"})
            QCOMPARE(rows(library, QString::fromLatin1(table)), 0);
        QCOMPARE(log.messages(kTag), QStringList({QStringLiteral("All data cleared")}));
        // The row recording the migration state is not user data and must survive the clearing.
        QCOMPARE(rows(library, QStringLiteral("journal_migration_states")), 1);
    }
};

// Supplies main() with an event loop but no GUI. The .moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "test_database_service.moc"
