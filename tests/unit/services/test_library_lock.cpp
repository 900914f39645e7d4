// One process per library, tried against a real second process: this test program started again
// as a helper that holds a library's lock until told to let go (or is killed), or only tries to
// take it and says what it found.

#include "core/sql/sql_database.h"
#include "core/sql/sql_error.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/import_fixture.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "utils/log.h"
#include "venues/services/venue_storage_service.h"
#include "widgets/record_changes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

const char* const kHoldArg = "--hold-library";
const char* const kTryArg = "--try-library";
const char* const kRunArg = "--run-in-library";
const QString kInUse = QStringLiteral("This library is open in another Tarnwick window.");
const QString kNamesNoWindow = QStringLiteral("This library's lock file names no Tarnwick window; trying again in a few seconds.");

// The helper: takes the library's lock and prints "held" (or "in use"), then, when holding, keeps
// it until its input closes. A third argument changes what it does first:
//   hold "unreadable": the lock file, aged a minute, is made unreadable to others;
//   hold "emptied": the lock file is emptied of its owner and aged a minute (the lock stays taken);
//   hold "claim=<pid>": the lock file is rewritten to name that process (the lock stays taken);
//   try "enforce": file permissions bind even as root;
//   try "killed-taking": it is killed the moment its new lock file is made.
int runHelper(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool hold = std::strcmp(argv[1], kHoldArg) == 0;
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    std::optional<PermissionsEnforced> enforced;
    if (mode == "enforce") enforced.emplace();
    // Killed the moment its lock file is made, before it is locked and names its owner.
    if (mode == "killed-taking") LibraryLock::_setCreatedHookForTesting([] { ::raise(SIGKILL); });
    std::shared_ptr<LibraryLock> lock;
    try {
        lock = LibraryLock::acquire(QString::fromLocal8Bit(argv[2]));
    } catch (const LibraryInUseError&) {
        std::fputs("in use\n", stdout);
        return 3;
    } catch (const std::exception& error) {
        std::fprintf(stdout, "error %s\n", error.what());
        return 4;
    }
    if (mode == "unreadable") {
        QFile file(lock->filePath());
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime))
            return 5;
        file.close();
        if (!QFile::setPermissions(lock->filePath(), QFileDevice::Permissions())) return 5;
    } else if (mode == "emptied") {
        QFile file(lock->filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime))
            return 5;
    } else if (mode.startsWith("claim=")) {
        QFile file(lock->filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 5;
        file.write(mode.mid(6) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    if (hold) {
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}

// The helper of a live run: opens the library, notes a run and copies the photo `argv[3]` under
// two of its identifiers, prints "running <copy> <copy>", and leaves them unrecorded. At the line
// "go" it asks, as a run does before its next record, whether the library is still its own, and
// prints "kept <lock owner>" or "stopped <why>"; it ends when its input closes.
int runLiveRun(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    const QString source = QString::fromLocal8Bit(argv[3]);
    PhotoLibraryService& library = PhotoLibraryService::instance();
    try {
        library.configure(root);
    } catch (const std::exception& error) {
        std::fprintf(stdout, "error %s\n", error.what());
        return 4;
    }
    const QStringList ids{QStringLiteral("6f1c1a52-0f7e-4d1b-9a38-0d4a3c2f5e11"), QStringLiteral("7a2d2b63-1e8f-4e2c-8b49-1e5b4d3a6f22")};
    UnrecordedCopies run(ids);
    QStringList copies;
    for (const QString& id : ids) {
        const QString relative = PhotoLibraryService::relativePathFor(QStringLiteral("photos/2024/05"), id, source);
        QFuture<PhotoCopyOutcome> copy = library.startCopy(source, relative);
        copy.waitForFinished();
        if (!copy.result().copied) return 5;
        run.copyStarted(relative, copy);
        copies.append(relative);
    }
    std::fprintf(stdout, "running %s\n", qPrintable(copies.join(QLatin1Char(' '))));
    std::fflush(stdout);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin)) return 6;
    try {
        run.confirmLibrary();
        qint64 pid = 0;
        QString host;
        QString appName;
        QLockFile(root + QStringLiteral("/Tarnwick/.library-lock")).getLockInfo(&pid, &host, &appName);
        std::fprintf(stdout, "kept %lld\n", static_cast<long long>(pid));
    } catch (const LibraryLostError& lost) {
        std::fprintf(stdout, "stopped %s\n", qPrintable(lost.text()));
    }
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

// Another process holding the library until it is released or killed.
class OtherWindow {
public:
    explicit OtherWindow(const QString& root, const QString& mode = {}) {
        QStringList args{QLatin1String(kHoldArg), root};
        if (!mode.isEmpty()) args.append(mode);
        m_process.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(m_process.waitForStarted(10000));
        QVERIFY(m_process.waitForReadyRead(10000));
        QCOMPARE(m_process.readLine().trimmed(), QByteArray("held"));
    }
    ~OtherWindow() { release(); }
    void release() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    // Ends it as a crash would: the lock file stays behind.
    void kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// What another process finds when it tries to take the library: "held" (it got it) or "in use".
QString anotherProcessFinds(const QString& root, const QString& mode = {}) {
    QProcess process;
    QStringList args{QLatin1String(kTryArg), root};
    if (!mode.isEmpty()) args.append(mode);
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(10000)) return QStringLiteral("no answer");
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QCoro::Task<void> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    auto it = co_await stream.begin();
    while (it != stream.end()) co_await ++it;
}

// Every file of the library with a digest of its bytes: what "nothing was written" compares.
QStringList libraryState(const TempLibrary& library) {
    QStringList state;
    for (const QString& file : library.files()) {
        QFile bytes(library.path(file));
        QCryptographicHash digest(QCryptographicHash::Sha1);
        if (bytes.open(QIODevice::ReadOnly)) digest.addData(&bytes);
        state.append(file + QLatin1Char(' ') + QString::fromLatin1(digest.result().toHex()));
    }
    return state;
}

// Puts at the lock file's name what a crash, a file-sync tool or a hand left there: "junk" text or
// an "empty" file, an hour old; a "folder"; a dangling "link"; a "fifo" (reading it never ends).
void leaveAtLockName(const QString& lockPath, const QString& left) {
    if (left == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0644), 0);
        return;
    }
    if (left == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
        return;
    }
    if (left == QStringLiteral("link")) {
        QVERIFY(QFile::link(lockPath + QStringLiteral(".gone"), lockPath));
        return;
    }
    // "-ahead": dated an hour ahead instead (a crash, then the clock set back).
    const bool ahead = left.endsWith(QStringLiteral("-ahead"));
    QFile file(lockPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (left.startsWith(QStringLiteral("junk"))) file.write("\x01\x02 not a lock \xff\n");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(ahead ? 3600 : -3600), QFileDevice::FileModificationTime));
}

qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

qint64 lockOwner(const QString& lockPath) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!QLockFile(lockPath).getLockInfo(&pid, &host, &app)) return 0;
    return pid;
}

} // namespace

class TestLibraryLock : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;

    FakePreferences& prefs() { return m_platform->preferences->data(); }

    static SettingsStatePtr load(ProviderContainer& container) {
        container.read(settingsProvider);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(container.read(settingsProvider)->isLoaded, 10000); }();
        return container.read(settingsProvider);
    }

private slots:
    void init() { m_platform = std::make_unique<FakePlatform>(); }
    void cleanup() {
        m_platform.reset();
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
        Log::setLibraryRoot(std::nullopt);
    }

    // The other window is in the middle of a sync: its note and a copy no record names yet. This
    // one touches nothing of the library and says why, and the stored folder stays stored.
    void aLibraryOpenInAnotherWindowIsLeftUntouched() {
        TempLibrary library;
        const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        library.writeFile("Tarnwick/.incoming/live-run.ids", (id + "\n").toLatin1());
        library.writeFile("Tarnwick/photos/2024/05/" + id + ".jpg", "a copy in flight");
        OtherWindow other(library.root());
        const QStringList before = library.files();

        DatabaseService journal;
        try {
            runTask(journal.configure(library.root()));
            QFAIL("the journal must not open a library held by another process");
        } catch (const LibraryInUseError& error) {
            QCOMPARE(errorText(error), kInUse);
        }
        QVERIFY(!journal.hasDatabase());
        QVERIFY_THROWS_EXCEPTION(LibraryInUseError, configurePhotoLibrary(library.root()));
        QVERIFY(!PhotoLibraryService::instance().root());
        QVERIFY_THROWS_EXCEPTION(LibraryInUseError, runTask(VenueStorageService::instance().configure(library.root())));
        QVERIFY(!VenueStorageService::instance().isConfigured());
        UnrecordedCopies::recoverInterruptedRuns({});

        prefs().values.insert("library_root_path", library.root());
        {
            // Not the setup wizard over a library that is only busy: it says so, and this window
            // writes no preference, whatever is asked of it.
            ProviderContainer container;
            const auto state = load(container);
            QVERIFY(!state->libraryRootPath);
            QVERIFY(!state->lastError);
            QVERIFY(state->libraryTrouble);
            QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::openElsewhere));
            QCOMPARE(state->libraryTrouble->message, kInUse);
            auto& settings = container.notifier(settingsProvider);
            QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.setHomeCountry(QStringLiteral("SE"))));
            QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.setLibraryRootPath(library.root())));
            QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.toggleMapTiles(false)));
            settings.chooseAnotherLibrary(); // not offered over a busy library
            QVERIFY(container.read(settingsProvider)->libraryTrouble);
            QCOMPARE(prefs().writeCount, 0);
            QCOMPARE(prefs().values.value("library_root_path"), QVariant(library.root()));
            QVERIFY(!prefs().values.contains("home_country"));

            // Tried again while the other window still has it: the same.
            runTask(settings.retryLibrary());
            QCOMPARE(int(container.read(settingsProvider)->libraryTrouble->kind), int(LibraryTroubleKind::openElsewhere));
            QVERIFY(!container.read(settingsProvider)->libraryRootPath);
        }
        QCOMPARE(library.files(), before); // no journal.db, no venue.db, the live run's files kept
        QCOMPARE(prefs().writeCount, 0);

        // Once the other window has closed, its run is certainly over: trying again opens the
        // library here, and the copy no record names goes with the note.
        ProviderContainer container;
        QVERIFY(load(container)->libraryTrouble);
        other.release();
        runTask(container.notifier(settingsProvider).retryLibrary());
        const auto state = container.read(settingsProvider);
        QCOMPARE(state->libraryRootPath, std::optional<QString>(library.root()));
        QVERIFY(!state->libraryTrouble);
        UnrecordedCopies::recoverInterruptedRuns({});
        QVERIFY(!library.exists("Tarnwick/photos/2024/05/" + id + ".jpg"));
        QVERIFY(!library.exists("Tarnwick/.incoming/live-run.ids"));
        QVERIFY(library.exists("Tarnwick/journal.db"));
    }

    // Another process has a run going (its note, two copies no record names yet) when its lock
    // file is removed by hand or by a file-sync tool. This process may then open the library and
    // sync into it, but its recovery never takes the live run's copies for leftovers. The other
    // process, before its next record, stops writing and says why; or, when nobody took the
    // library meanwhile, takes its lock file again.
    void aRunWhoseLockFileWasRemovedKeepsItsCopies_data() {
        QTest::addColumn<bool>("openedHere");
        QTest::newRow("opened here meanwhile") << true;
        QTest::newRow("nobody took it") << false;
    }
    void aRunWhoseLockFileWasRemovedKeepsItsCopies() {
        QFETCH(bool, openedHere);
        ImportFixture world(false);
        QTemporaryDir made;
        const QString source = writeExifPhoto(made.filePath("live.jpg"), {GeoPoint{53.1, -7.1}, DateTime::local(2024, 5, 2, 9)}, 77);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QLatin1String(kRunArg), world.library.root(), source});
        QVERIFY(other.waitForStarted(10000));
        QVERIFY(other.waitForReadyRead(10000));
        const QList<QByteArray> running = other.readLine().trimmed().split(' ');
        QCOMPARE(running.size(), 3);
        QCOMPARE(running.first(), QByteArray("running"));
        const QStringList live{QString::fromLatin1(running[1]), QString::fromLatin1(running[2])};
        const QString lockFile = world.library.appPath(QLatin1String(LibraryLock::kFileName));
        QVERIFY(QFile::remove(lockFile));

        if (openedHere) {
            LogCapture log;
            world.configureLibrary();
            for (int i = 0; i < 8; ++i) {
                world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{52.0 + i, -8.0}, DateTime::local(2024, 4, 1 + i, 10)}, i);
            }
            runTask(drain(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), nullptr)));
            QCOMPARE(world.storedCatches().size(), 8);
            for (const QString& copy : live) QVERIFY2(world.library.exists("Tarnwick/" + copy), qPrintable(copy));
            QVERIFY(world.library.files("Tarnwick/.incoming").size() == 1); // the live run's note
            QVERIFY(log.startingWith("PhotoLibrary", "Left the note of a run still going alone: ").size() == 1);
            QCOMPARE(lockOwner(lockFile), QCoreApplication::applicationPid());
        }

        other.write("go\n");
        QVERIFY(other.waitForReadyRead(10000));
        const QByteArray answer = other.readLine().trimmed();
        if (openedHere) {
            QCOMPARE(answer, "stopped This library's lock file was removed, and another Tarnwick window has opened the library "
                             "since. This window stopped writing to it.");
            QCOMPARE(lockOwner(lockFile), QCoreApplication::applicationPid());
        } else {
            QCOMPARE(answer, "kept " + QByteArray::number(other.processId()));
            QCOMPARE(lockOwner(lockFile), other.processId());
        }
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));
        if (!openedHere) QVERIFY(!QFileInfo::exists(lockFile)); // let go as it ended
    }

    // This process's own sync when its lock file is removed and another process opens the
    // library: the run records nothing more from the catch it was saving on, says why, and leaves
    // no copy no record names; Clear All Data is refused too.
    void aSyncWhoseLibraryWasTakenStopsWriting() {
        ImportFixture world;
        for (int i = 0; i < 6; ++i) {
            world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{52.0 + i, -8.0}, DateTime::local(2024, 4, 1 + i, 10)}, i);
        }
        const QString lockFile = world.library.appPath(QLatin1String(LibraryLock::kFileName));
        std::unique_ptr<OtherWindow> other;
        int steps = 0;
        setJournalStepHookForTesting([&]() -> QCoro::Task<void> {
            if (++steps == 3) {
                QFile::remove(lockFile);
                other = std::make_unique<OtherWindow>(world.library.root());
            }
            co_return;
        });
        try {
            runTask(drain(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), nullptr)));
            setJournalStepHookForTesting({});
            QFAIL("the run must stop once another process holds the library");
        } catch (const LibraryLostError& lost) {
            setJournalStepHookForTesting({});
            QVERIFY(lost.text().startsWith("This library's lock file was removed"));
        }
        QVERIFY(other);
        QCOMPARE(world.storedCatches().size(), 2);
        QStringList recorded;
        for (const CatchPtr& record : world.storedCatches()) recorded.append(record->imagePaths);
        recorded.sort();
        QCOMPARE(world.libraryPhotos(), recorded);
        QVERIFY_THROWS_EXCEPTION(LibraryLostError, runTask(DatabaseService::instance().clearAll()));
        QCOMPARE(world.storedCatches().size(), 2);
        QCOMPARE(lockOwner(lockFile), other->pid()); // still the other's
    }

    // A window whose lock file was removed while it had a catch deleted (its Undo on offer), and
    // another window opened the library meanwhile: whatever this one is asked to write next (a
    // delete, an edit, the Undo, a trip, a pending photo, a point of interest, Clear All Data, a
    // venue) writes nothing to the library and says why; nor once the other window has closed
    // again, for its clean-up may have removed what this one's Undo would bring back.
    void aWindowThatLostItsLibraryWritesNothing_data() {
        QTest::addColumn<QString>("write");
        for (const char* write : {"delete catch", "edit catch", "undo delete", "save trip", "delete trip", "save pending photo",
                                  "delete pending photo", "save point of interest", "clear all data", "save venue"}) {
            QTest::newRow(write) << QString::fromLatin1(write);
        }
    }
    void aWindowThatLostItsLibraryWritesNothing() {
        QFETCH(QString, write);
        ImportFixture world;
        runTask(VenueStorageService::instance().configure(world.library.root()));
        for (int i = 0; i < 3; ++i) {
            world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{52.0 + i, -8.0}, DateTime::local(2024, 4, 1 + i, 10)}, i);
        }
        runTask(drain(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), nullptr)));
        DatabaseService& journal = DatabaseService::instance();
        auto trip = std::make_shared<FishingTrip>();
        trip->date = DateTime::local(2024, 4, 1);
        runTask(journal.saveTrip(trip));
        auto pending = std::make_shared<PendingPhoto>();
        pending->imagePath = QStringLiteral("photos/pending/kept.jpg");
        runTask(journal.savePendingPhoto(pending));
        const QList<CatchPtr> listed = *world.catches().state();
        QCOMPARE(listed.size(), 3);
        const CatchPtr deleted = listed.at(0);
        runTask(world.catches().removeCatch(deleted->id)); // its Undo is on offer

        const QString lockFile = world.library.appPath(QLatin1String(LibraryLock::kFileName));
        QVERIFY(QFile::remove(lockFile));
        auto other = std::make_unique<OtherWindow>(world.library.root());
        const QStringList before = libraryState(world.library);

        const auto attempt = [&] {
            auto edited = std::make_shared<Catch>(*listed.at(1));
            edited->species = QStringLiteral("Pike");
            auto poi = std::make_shared<Poi>();
            poi->venueName = QStringLiteral("Lough Ree");
            poi->type = QStringLiteral("jetty");
            auto newTrip = std::make_shared<FishingTrip>();
            newTrip->date = DateTime::local(2024, 4, 9);
            auto newPending = std::make_shared<PendingPhoto>();
            newPending->imagePath = QStringLiteral("photos/pending/new.jpg");
            try {
                if (write == "delete catch") runTask(world.catches().removeCatch(listed.at(1)->id));
                else if (write == "edit catch") runTask(world.catches().updateCatch(edited));
                else if (write == "undo delete") runTask(world.catches().restoreCatch(deleted));
                else if (write == "save trip") runTask(journal.saveTrip(newTrip));
                else if (write == "delete trip") runTask(journal.deleteTrip(trip->id));
                else if (write == "save pending photo") runTask(journal.savePendingPhoto(newPending));
                else if (write == "delete pending photo") runTask(journal.deletePendingPhoto(pending->id));
                else if (write == "save point of interest") runTask(journal.savePoi(poi));
                else if (write == "clear all data") runTask(journal.clearAll());
                else runTask(VenueStorageService::instance().save(testing::makeVenue("v1", "Lough Ree", 53.5, -8.0)));
                return QStringLiteral("written");
            } catch (const LibraryLostError& lost) {
                return lost.text();
            }
        };
        const QString lost = LibraryLostError().text();
        QCOMPARE(attempt(), lost);
        QCOMPARE(libraryState(world.library), before);
        if (write == "delete catch" || write == "undo delete") {
            // Asked on a page, the window says why.
            auto window = std::make_shared<RecordingWindow>();
            setWindowServices(window);
            QObject page;
            if (write == "delete catch") {
                runTask(confirmCatchDeletion(&world.state(), listed.at(1), StillShown(&page), QStringLiteral("Test"), {}));
                QCOMPARE(window->snacks, QStringList{QStringLiteral("Could not delete the catch: ") + lost});
            } else {
                runTask(restoreRecords(&world.state(), nullptr, {deleted}, QStringLiteral("Test"), QStringLiteral("undone"),
                                       QStringLiteral("not undone")));
                QCOMPARE(window->snacks, QStringList{QStringLiteral("Could not undo: ") + lost});
            }
            setWindowServices(nullptr);
            QCOMPARE(libraryState(world.library), before);
        }
        QCOMPARE(world.catches().state()->size(), 2); // the holder shows what is stored
        QCOMPARE(lockOwner(lockFile), other->pid());

        // The other window has closed (its lock file went with it): still not this one's.
        other->release();
        QVERIFY(!QFileInfo::exists(lockFile));
        const QStringList afterOther = libraryState(world.library);
        QCOMPARE(attempt(), lost);
        QCOMPARE(libraryState(world.library), afterOther);
        QVERIFY(!QFileInfo::exists(lockFile));
        runTask(VenueStorageService::instance()._resetForTesting());
    }

    // A lock whose owner cannot be running any more is taken over; one that may still be is not.
    void onlyALockNoLiveProcessCanHoldIsTakenOver_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("by a killed process") << "killed" << true;
        QTest::newRow("without an owner, a minute ago") << "ownerless" << true;
        QTest::newRow("without an owner, just now") << "ownerless-fresh" << false;
        // A lock file that names no owner is judged as an empty one: QLockFile's removal fails
        // while a live holder (another account's window too) has it locked.
        QTest::newRow("whose owner cannot be read, a minute ago") << "unreadable" << true;
        QTest::newRow("whose owner cannot be read, just now") << "unreadable-fresh" << false;
        // In a sandbox every start may get the same process id.
        QTest::newRow("naming this process, left by an earlier one") << "own-pid" << true;
        QTest::newRow("naming this process, held by a live one") << "own-pid-live" << false;
    }
    void onlyALockNoLiveProcessCanHoldIsTakenOver() {
        QFETCH(QString, left);
        QFETCH(bool, takenOver);
        TempLibrary library;
        const QString lockPath = library.appPath(QLatin1String(LibraryLock::kFileName));
        const QString ownPid = QString::number(QCoreApplication::applicationPid());
        std::unique_ptr<OtherWindow> live;
        if (left == QStringLiteral("killed")) {
            OtherWindow crashed(library.root());
            crashed.kill();
            QVERIFY(QFileInfo::exists(lockPath));
            QVERIFY(lockOwner(lockPath) != 0);
        } else if (left == QStringLiteral("own-pid-live")) {
            live = std::make_unique<OtherWindow>(library.root(), QStringLiteral("claim=") + ownPid);
            QCOMPARE(lockOwner(lockPath), QCoreApplication::applicationPid());
        } else {
            QByteArray owner;
            if (left == QStringLiteral("own-pid")) {
                owner = ownPid.toUtf8() + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                        '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
            }
            if (left.startsWith(QStringLiteral("unreadable"))) owner = "not a lock's owner\n";
            library.writeFile(QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName), owner);
            if (left == QStringLiteral("ownerless") || left == QStringLiteral("unreadable")) {
                QFile file(lockPath);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
            }
        }
        // The dead run's note and a copy no record names.
        const QString id = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
        library.writeFile("Tarnwick/.incoming/dead-run.ids", (id + "\n").toLatin1());
        library.writeFile("Tarnwick/photos/2024/05/" + id + ".jpg", "half a photo");

        DatabaseService journal;
        if (!takenOver) {
            QVERIFY_THROWS_EXCEPTION(LibraryInUseError, runTask(journal.configure(library.root())));
            QVERIFY(!library.exists("Tarnwick/journal.db"));
            QVERIFY(library.exists("Tarnwick/photos/2024/05/" + id + ".jpg"));
            QVERIFY(QFileInfo::exists(lockPath));
            return;
        }
        runTask(journal.configure(library.root()));
        configurePhotoLibrary(library.root());
        QCOMPARE(lockOwner(lockPath), QCoreApplication::applicationPid());
        QCOMPARE(anotherProcessFinds(library.root()), QStringLiteral("in use"));
        UnrecordedCopies::recoverInterruptedRuns({});
        QVERIFY(!library.exists("Tarnwick/photos/2024/05/" + id + ".jpg"));
        QVERIFY(!library.exists("Tarnwick/.incoming/dead-run.ids"));
    }

    // What stands at the lock file's name but is no live window's lock, with no other process
    // anywhere: a lock file that names no owner (junk, empty), an hour old or dated an hour
    // ahead, is taken over; what is
    // no file (a folder, a dangling link) is named with what to do. Never "another window": not at
    // start, and not during a run whose own lock file was replaced by it.
    void aLockFileThatIsNoLockIsTakenOverOrNamed_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("atStart");    // what the gate says; empty when taken over
        QTest::addColumn<QString>("duringARun"); // why a write is refused; empty when taken over
        QTest::newRow("junk text") << "junk" << QString() << QString();
        QTest::newRow("empty") << "empty" << QString() << QString();
        QTest::newRow("junk text, dated an hour ahead") << "junk-ahead" << QString() << QString();
        QTest::newRow("empty, dated an hour ahead") << "empty-ahead" << QString() << QString();
        QTest::newRow("folder") << "folder"
                                << "Could not open your library folder (its lock file, Tarnwick/.library-lock, is a folder). "
                                   "Remove that folder, then try again."
                                << "This library's lock file %1 was removed, and what stands in its place is a folder. This "
                                   "window stopped writing to the library. Remove that folder, then try again.";
        QTest::newRow("dangling link") << "link"
                                       << "Could not open your library folder (its lock file, Tarnwick/.library-lock, is a "
                                          "link). Remove that link, then try again."
                                       << "This library's lock file %1 was removed, and what stands in its place is a link. "
                                          "This window stopped writing to the library. Remove that link, then try again.";
        QTest::newRow("fifo") << "fifo"
                              << "Could not open your library folder (its lock file, Tarnwick/.library-lock, is not a file). "
                                 "Remove it, then try again."
                              << "This library's lock file %1 was removed, and what stands in its place is not a file. This "
                                 "window stopped writing to the library. Remove it, then try again.";
    }
    void aLockFileThatIsNoLockIsTakenOverOrNamed() {
        QFETCH(QString, left);
        QFETCH(QString, atStart);
        QFETCH(QString, duringARun);
        const qint64 self = QCoreApplication::applicationPid();
        {
            TempLibrary library;
            const QString lockFile = library.appPath(QLatin1String(LibraryLock::kFileName));
            library.makeFolder(QStringLiteral("Tarnwick"));
            leaveAtLockName(lockFile, left);
            prefs().values.insert("library_root_path", library.root());
            ProviderContainer container;
            const auto state = load(container);
            if (atStart.isEmpty()) {
                QCOMPARE(state->libraryRootPath, std::optional<QString>(library.root()));
                QCOMPARE(lockOwner(lockFile), self);
                QCOMPARE(anotherProcessFinds(library.root()), QStringLiteral("in use"));
            } else {
                QVERIFY(!state->libraryRootPath);
                QVERIFY(state->libraryTrouble);
                QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::failed));
                QCOMPARE(state->libraryTrouble->message, atStart);
                QVERIFY(!library.exists("Tarnwick/journal.db"));
                QVERIFY(QFileInfo(lockFile).isSymLink() || QFileInfo(lockFile).exists()); // left as it was
                // Removed as told: trying again opens the library.
                QVERIFY(left == QStringLiteral("folder") ? QDir().rmdir(lockFile) : QFile::remove(lockFile));
                runTask(container.notifier(settingsProvider).retryLibrary());
                QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(library.root()));
                QCOMPARE(lockOwner(lockFile), self);
            }
        }
        cleanup();
        init();

        ImportFixture world;
        world.photo(QStringLiteral("p.jpg"), {GeoPoint{52.0, -8.0}, DateTime::local(2024, 4, 1, 10)});
        runTask(drain(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), nullptr)));
        QCOMPARE(world.storedCatches().size(), 1);
        const QString lockFile = QFileInfo(world.library.appFolder()).canonicalFilePath() + QLatin1Char('/') +
                                 QLatin1String(LibraryLock::kFileName);
        QVERIFY(QFile::remove(lockFile));
        leaveAtLockName(lockFile, left);
        auto edited = std::make_shared<Catch>(*world.storedCatches().first());
        edited->species = QStringLiteral("Pike");
        if (!duringARun.isEmpty()) {
            try {
                runTask(world.catches().updateCatch(edited));
                QFAIL("the edit must not be written while something else stands at the lock file's name");
            } catch (const LibraryLostError& refused) {
                QCOMPARE(refused.text(), duringARun.arg(lockFile));
            }
            QVERIFY(!world.storedCatches().first()->species);
            QVERIFY(left == QStringLiteral("folder") ? QDir().rmdir(lockFile) : QFile::remove(lockFile));
        }
        runTask(world.catches().updateCatch(edited));
        QCOMPARE(world.storedCatches().first()->species, std::optional<QString>(QStringLiteral("Pike")));
        QCOMPARE(lockOwner(lockFile), self);
        QCOMPARE(anotherProcessFinds(world.library.root()), QStringLiteral("in use"));
    }

    // Two windows start at once over a stale lock file: the other one removed it first and has
    // just made its own, not yet locked nor written. Only the file that was judged is removed;
    // the other window's stays, and this one does not take the library too.
    void aStaleLockReplacedBeforeItsRemovalIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("owner");
        QTest::newRow("without an owner, a minute ago") << QByteArray();
        QTest::newRow("naming this process, left by an earlier one")
            << QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n';
    }
    void aStaleLockReplacedBeforeItsRemovalIsLeftAlone() {
        QFETCH(QByteArray, owner);
        TempLibrary library;
        const QString lockPath = library.appPath(QLatin1String(LibraryLock::kFileName));
        library.writeFile(QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName), owner);
        {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        int others = -1;
        const auto closeOthers = qScopeGuard([&] {
            LibraryLock::_setJudgedStaleHookForTesting({});
            if (others >= 0) ::close(others);
        });
        LibraryLock::_setJudgedStaleHookForTesting([&] {
            if (others >= 0) return;
            QFile::remove(lockPath);
            others = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
        });
        QVERIFY_THROWS_EXCEPTION(LibraryInUseError, (void)LibraryLock::acquire(library.root(), std::nullopt));
        QVERIFY(others >= 0);
        struct stat made {};
        struct stat named {};
        QCOMPARE(::fstat(others, &made), 0);
        QCOMPARE(::lstat(QFile::encodeName(lockPath).constData(), &named), 0);
        QCOMPARE(named.st_ino, made.st_ino);
    }

    // A lock file that names no window yet and is younger than a starting window needs to write
    // itself in: the one a start killed while taking the lock left (empty), or junk. The gate says
    // just that, claims no other window, and opens the library by itself once that time is past.
    void aLockFileThatNamesNoWindowYetIsTriedAgainByItself_data() {
        QTest::addColumn<QString>("left");
        QTest::newRow("empty, left by a start killed while taking it") << "killed";
        QTest::newRow("junk, just written") << "junk";
    }
    void aLockFileThatNamesNoWindowYetIsTriedAgainByItself() {
        QFETCH(QString, left);
        TempLibrary library;
        const QString lockFile = library.appPath(QLatin1String(LibraryLock::kFileName));
        if (left == QStringLiteral("killed")) {
            QCOMPARE(anotherProcessFinds(library.root(), QStringLiteral("killed-taking")), QString());
            QVERIFY(QFileInfo(lockFile).isFile());
            QCOMPARE(QFileInfo(lockFile).size(), 0);
        } else {
            library.writeFile(QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName), "\x01 not a lock\n");
        }
        // Made 8 s ago: the time a starting window needs is past in about 2 s.
        {
            QFile file(lockFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-8), QFileDevice::FileModificationTime));
        }
        // Asked for by a picker, which tries no more by itself.
        try {
            LibraryLock::acquire(library.root());
            QFAIL("a lock file that names no window yet must not be taken at once");
        } catch (const LibraryLockUnnamedError& refused) {
            QCOMPARE(errorText(refused),
                     QStringLiteral("This library's lock file names no Tarnwick window; try again in a few seconds."));
        }
        prefs().values.insert("library_root_path", library.root());
        ProviderContainer container;
        const auto state = load(container);
        QVERIFY(!state->libraryRootPath);
        QVERIFY(state->libraryTrouble);
        QCOMPARE(state->libraryTrouble->message, kNamesNoWindow);
        QVERIFY(!library.exists("Tarnwick/journal.db"));
        QTRY_COMPARE_WITH_TIMEOUT(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(library.root()), 30000);
        QVERIFY(!container.read(settingsProvider)->libraryTrouble);
        QCOMPARE(lockOwner(lockFile), QCoreApplication::applicationPid());
        QCOMPARE(anotherProcessFinds(library.root()), QStringLiteral("in use"));
        QCOMPARE(prefs().writeCount, 0);
    }

    // Other code of this process has the lock file open when the file is removed and the lock
    // taken again: that descriptor stays open, on the old file, and the lock's own old one goes.
    void takingTheLockAgainClosesOnlyItsOwnDescriptor() {
        TempLibrary library;
        // A low descriptor number kept free, so the other descriptor comes before the lock's.
        const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(spare >= 0);
        std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(library.root());
        const QString lockFile = lock->filePath();
        ::close(spare);
        const int other = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(other, spare);
        struct stat first {};
        QCOMPARE(::fstat(other, &first), 0);
        const qsizetype before = openDescriptors();
        for (int i = 0; i < 4; ++i) {
            QVERIFY(QFile::remove(lockFile));
            lock->ensureHeld();
            QCOMPARE(lockOwner(lockFile), QCoreApplication::applicationPid());
            struct stat still {};
            QVERIFY2(::fstat(other, &still) == 0, "the other descriptor was closed");
            QCOMPARE(still.st_ino, first.st_ino);
            QCOMPARE(openDescriptors(), before);
        }
        ::close(other);
        lock.reset();
        QVERIFY(!QFileInfo::exists(lockFile));
    }

    // Taking the lock again after its file was removed, and letting go of a lock whose library
    // folder was removed, leave no descriptor open.
    void takingTheLockAgainKeepsNoDescriptor() {
        TempLibrary library;
        std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(library.root());
        const QString lockFile = lock->filePath();
        QVERIFY(QFile::remove(lockFile));
        lock->ensureHeld(); // once before counting, for whatever the first time opens for good
        const qsizetype before = openDescriptors();
        for (int i = 0; i < 200; ++i) {
            QVERIFY(QFile::remove(lockFile));
            lock->ensureHeld();
            QCOMPARE(lockOwner(lockFile), QCoreApplication::applicationPid());
        }
        QCOMPARE(openDescriptors(), before);
        lock.reset();
        QVERIFY(!QFileInfo::exists(lockFile));

        const qsizetype noLock = openDescriptors();
        for (int i = 0; i < 50; ++i) {
            TempLibrary gone;
            const std::shared_ptr<LibraryLock> held = LibraryLock::acquire(gone.root());
            QVERIFY(QDir(gone.appFolder()).removeRecursively());
        }
        QCOMPARE(openDescriptors(), noLock);
    }

    // A live lock that this account cannot read (a library in a folder shared between accounts),
    // or whose owner is not in it, is held however old its file looks: a lock is taken over only
    // through QLockFile's own removal, which fails while its holder has it locked.
    void aLiveLockThatCannotBeReadIsHeld_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("unreadable to this account") << "unreadable";
        QTest::newRow("without its owner, a minute old") << "emptied";
    }
    void aLiveLockThatCannotBeReadIsHeld() {
        QFETCH(QString, mode);
        TempLibrary library;
        OtherWindow other(library.root(), mode);
        QCOMPARE(anotherProcessFinds(library.root(), QStringLiteral("enforce")), QStringLiteral("in use"));
        other.release();
        QCOMPARE(anotherProcessFinds(library.root(), QStringLiteral("enforce")), QStringLiteral("held"));
    }

    // Tarnwick on another computer (a synced or network folder) is never taken over unasked, and
    // the refusal names that computer; asked for that computer, the library opens here.
    void aLockOfAnotherComputerIsTakenOverOnlyWhenAsked() {
        TempLibrary library;
        const QString lockPath = library.appPath(QLatin1String(LibraryLock::kFileName));
        library.writeFile(QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName),
                          "4242\nTarnwick\nfishing-laptop\n");
        try {
            LibraryLock::acquire(library.root());
            QFAIL("a lock of another computer must not be taken over");
        } catch (const LibraryHeldElsewhereError& error) {
            QCOMPARE(error.host(), QStringLiteral("fishing-laptop"));
            QCOMPARE(errorText(error), QStringLiteral("This library is open in Tarnwick on another computer (fishing-laptop)."));
        }
        QVERIFY_THROWS_EXCEPTION(LibraryHeldElsewhereError,
                                 LibraryLock::acquire(library.root(), QStringLiteral("another-laptop")));
        QCOMPARE(lockOwner(lockPath), qint64(4242));

        const std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(library.root(), QStringLiteral("fishing-laptop"));
        QVERIFY(lock);
        QCOMPARE(lockOwner(lockPath), QCoreApplication::applicationPid());
        QCOMPARE(anotherProcessFinds(library.root()), QStringLiteral("in use"));
    }

    // At start, a library that Tarnwick on another computer holds is not opened: the window says
    // which computer, writes nothing, and opens it only when the angler chooses to anyway.
    void aLibraryOfAnotherComputerOpensOnlyWhenChosen() {
        TempLibrary library;
        const QString lockPath = library.appPath(QLatin1String(LibraryLock::kFileName));
        library.writeFile(QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName), "4242\nTarnwick\nfishing-laptop\n");
        prefs().values.insert("library_root_path", library.root());
        ProviderContainer container;
        const auto state = load(container);
        QVERIFY(!state->libraryRootPath);
        QVERIFY(state->libraryTrouble);
        QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::openOnAnotherComputer));
        QCOMPARE(state->libraryTrouble->host, QStringLiteral("fishing-laptop"));
        QCOMPARE(state->libraryTrouble->message,
                 QStringLiteral("This library is open in Tarnwick on another computer (fishing-laptop)."));
        QVERIFY(!library.exists("Tarnwick/journal.db"));
        QCOMPARE(lockOwner(lockPath), qint64(4242));
        QCOMPARE(prefs().writeCount, 0);

        runTask(container.notifier(settingsProvider).openLibraryAnyway());
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(library.root()));
        QVERIFY(!container.read(settingsProvider)->libraryTrouble);
        QCOMPARE(lockOwner(lockPath), QCoreApplication::applicationPid());
        QVERIFY(library.exists("Tarnwick/journal.db"));
        QCOMPARE(anotherProcessFinds(library.root()), QStringLiteral("in use"));
    }

    // The services of one process share the lock of their library; it is let go when the last of
    // them leaves it. A switch that fails leaves every service on the previous library, which
    // stays this process's all along.
    void aSwitchOfLibraryMovesTheLockAndAFailedOneKeepsThePrevious() {
        TempLibrary first;
        TempLibrary second;
        TempLibrary held;
        TempLibrary newer;
        prefs().values.insert("library_root_path", first.root());
        ProviderContainer container;
        load(container);
        auto& settings = container.notifier(settingsProvider);
        QCOMPARE(anotherProcessFinds(first.root()), QStringLiteral("in use"));

        runTask(settings.setLibraryRootPath(second.root()));
        QCOMPARE(anotherProcessFinds(first.root()), QStringLiteral("held"));
        QCOMPARE(anotherProcessFinds(second.root()), QStringLiteral("in use"));

        const auto stillOnSecond = [&] {
            QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(second.root()));
            QCOMPARE(prefs().values.value("library_root_path"), QVariant(second.root()));
            QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(second.root()));
            QVERIFY(DatabaseService::instance().hasDatabase());
            QCOMPARE(PhotoLibraryService::instance().root(), std::optional<QString>(second.root()));
            QCOMPARE(VenueStorageService::instance().libraryRoot(), std::optional<QString>(second.root()));
            QCOMPARE(anotherProcessFinds(second.root()), QStringLiteral("in use"));
        };

        // Held by another window: refused before any service let go of the current library.
        {
            OtherWindow other(held.root());
            try {
                runTask(settings.setLibraryRootPath(held.root()));
                QFAIL("a library held by another process must be refused");
            } catch (const LibraryInUseError& error) {
                QCOMPARE(errorText(error), kInUse);
            }
            stillOnSecond();
            QVERIFY(!held.exists("Tarnwick/journal.db"));
        }

        // A catalogue its last service cannot open (a folder where its database should be) keeps
        // the library from none of them: the switch goes through without venues, and the lock
        // moves with it.
        newer.makeFolder(QStringLiteral("Tarnwick/venue.db"));
        runTask(settings.setLibraryRootPath(newer.root()));
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(newer.root()));
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(newer.root()));
        QVERIFY(VenueStorageService::instance().unavailableReason());
        QCOMPARE(anotherProcessFinds(second.root()), QStringLiteral("held"));
        QCOMPARE(anotherProcessFinds(newer.root()), QStringLiteral("in use"));
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && (std::strcmp(argv[1], kHoldArg) == 0 || std::strcmp(argv[1], kTryArg) == 0))
        return runHelper(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], kRunArg) == 0) return runLiveRun(argc, argv);
    QCoreApplication app(argc, argv);
    TestLibraryLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_library_lock.moc"
