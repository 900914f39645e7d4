// The library while a folder sync or Pick Photos runs: an Undo, a delete, an edit, a placing or
// another Pick Photos started while the run holds one of its journal steps, checked after each
// step and after a restart with a clean sync; a window that takes its library back after another
// process had it; a trip's Undo of two catches of which one is blocked; and an Undo refused for a
// reason that passes (a folder, a fresh junk file at the lock's place), offered again. Real photos
// with EXIF, a real journal and library in a temporary folder, a real second process.

#include "core/http/service_config.h"
#include "platform/platform.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "services/database_service.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "support/fake_import_page.h"
#include "support/import_fixture.h"
#include "support/journal_step_gate.h"
#include "support/log_capture.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "widgets/record_changes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

using namespace tarnwick;

namespace {

constexpr const char* kChildArg = "--sync-child";
constexpr const char* kHoldArg = "--hold-child";

QCoro::Task<void> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    auto it = co_await stream.begin();
    while (it != stream.end()) co_await ++it;
}

void runSync(ImportFixture& world, const QString& folder) {
    runTask(drain(RawSyncService::sync(world.catches(), folder, &world.pendingPhotos(), &world.trips())));
}


// Another Tarnwick process: opens the library, syncs the folder and ends.
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    FakePlatform platform;
    ServiceConfig::setServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:9")));
    runTask(DatabaseService::instance().configure(root));
    PhotoLibraryService::instance().configure(root);
    ProviderContainer state;
    runTask(state.notifier(catchProvider).loadCatches());
    runTask(state.notifier(pendingPhotoProvider).loadPendingPhotos());
    runTask(drain(RawSyncService::sync(state.notifier(catchProvider), QString::fromLocal8Bit(argv[3]),
                                       &state.notifier(pendingPhotoProvider), nullptr)));
    return 0;
}

// Another process that takes the library's lock and holds it until its input closes.
int runHolder(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::shared_ptr<LibraryLock> lock;
    try {
        lock = LibraryLock::acquire(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stdout, "error %s\n", error.what());
        return 4;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

// Every file and folder below the application folder but the journal and the lock: what a run
// wrote (a copy it removed again still leaves the folder it was made in).
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.startsWith(QStringLiteral("journal.db")) && file != QLatin1String(LibraryLock::kFileName)) files.append(file);
    }
    files.sort();
    return files;
}

CatchPtr storedById(ImportFixture& world, const QString& id) {
    for (const CatchPtr& record : world.storedCatches()) {
        if (record->id == id) return record;
    }
    return nullptr;
}

CatchPtr storedHolding(ImportFixture& world, const QString& path) {
    for (const CatchPtr& record : world.storedCatches()) {
        if (record->imagePaths.contains(path)) return record;
    }
    return nullptr;
}

QStringList sortedIds(const QList<CatchPtr>& catches) {
    QStringList ids;
    for (const CatchPtr& record : catches) ids.append(record->id);
    ids.sort();
    return ids;
}

QStringList sortedIds(const QList<PendingPhotoPtr>& photos) {
    QStringList ids;
    for (const PendingPhotoPtr& photo : photos) ids.append(photo->id);
    ids.sort();
    return ids;
}

// What is wrong with the library and the window's lists now, or nothing.
QStringList faultsOf(ImportFixture& world) {
    QStringList faults = world.holdingFaults();
    if (sortedIds(*world.catches().state()) != sortedIds(world.storedCatches())) faults.append("the catch list is not the journal's");
    if (sortedIds(*world.pendingPhotos().state()) != sortedIds(world.storedPendingPhotos()))
        faults.append("the pending list is not the journal's");
    return faults;
}

// The photos of a folder read by the sync at every start of a row: a catch of two photos (A), a
// catch of one (B) and a pending photo (P); then a third photo of A, a second of B and another
// pending photo.
struct Folder {
    QString path;
    QStringList first;
    QStringList added;
};

Folder writeFirst(ImportFixture& world) {
    const GeoPoint lough{53.0, -7.0};
    const GeoPoint river{54.5, -8.0};
    Folder folder;
    folder.first = {world.photo("f/A1.jpg", {lough, DateTime::local(2024, 4, 1, 10)}, 1),
                    world.photo("f/A2.jpg", {lough, DateTime::local(2024, 4, 1, 10, 1)}, 2),
                    world.photo("f/B1.jpg", {river, DateTime::local(2024, 4, 9, 10)}, 3),
                    world.photo("f/P1.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 4)};
    folder.path = world.sourceFile("f");
    return folder;
}

void writeAdded(ImportFixture& world, Folder& folder) {
    const GeoPoint lough{53.0, -7.0};
    const GeoPoint river{54.5, -8.0};
    folder.added = {world.photo("f/A3.jpg", {lough, DateTime::local(2024, 4, 1, 10, 2)}, 5),
                    world.photo("f/B2.jpg", {river, DateTime::local(2024, 4, 9, 10, 1)}, 6),
                    world.photo("f/P2.jpg", {std::nullopt, DateTime::local(2024, 4, 3, 9)}, 7)};
}

} // namespace

class TestLibraryTurns : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        setWindowServices(nullptr);
        setJournalStepHookForTesting({});
    }

    // A folder sync or Pick Photos runs over a folder whose photos were imported before (A and
    // B are catches, P is pending; A's catch, "Trout", was deleted with its Undo on offer for
    // the Undo row) plus three new photos; at its n-th journal step the angler presses Undo,
    // deletes B's catch, edits it, places P, or picks the new photos. After both, and after a
    // restart with a clean sync: every record's file is there, no photo is held twice (by path
    // or content), no copy is left without a record, the window's lists are the journal's, and
    // nothing either of them did is undone, doubled or dropped.
    void stepsWhileARunGoes_data() {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("step");
        for (const char* run : {"sync", "pick"}) {
            for (const char* action : {"undo", "delete", "edit", "place", "pick"}) {
                for (const int step : {1, 2, 3}) {
                    const QByteArray name = QByteArray(action) + " at step " + QByteArray::number(step) + " of a " + run;
                    QTest::newRow(name.constData()) << QString::fromLatin1(run) << QString::fromLatin1(action) << step;
                }
            }
        }
    }
    void stepsWhileARunGoes() {
        QFETCH(QString, run);
        QFETCH(QString, action);
        QFETCH(int, step);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        Folder folder = writeFirst(world);
        runSync(world, folder.path);
        const QList<CatchPtr> before = world.storedCatches();
        QCOMPARE(before.size(), 2);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        CatchPtr trout;
        CatchPtr river;
        for (const CatchPtr& record : before) (record->imagePaths.size() == 2 ? trout : river) = record;
        QVERIFY(trout && river);
        auto detailed = std::make_shared<Catch>(*trout);
        detailed->species = QStringLiteral("Trout");
        runTask(world.catches().updateCatch(detailed));
        trout = detailed;
        if (action == QLatin1String("undo")) runTask(world.catches().removeCatch(trout->id));
        const PendingPhotoPtr waiting = world.storedPendingPhotos().first();
        writeAdded(world, folder);

        auto picker = std::make_shared<ScriptedImagePicker>();
        platform::services().imagePicker = picker;
        if (run == QLatin1String("pick")) picker->answers.push_back(folder.first + folder.added);
        if (action == QLatin1String("pick")) picker->answers.push_back(folder.added);
        FakeImportPage runPage(world.state());
        runPage.answers = {false};
        FakeImportPage actionPage(world.state());
        actionPage.answers = {false};

        Running running;
        Running acting;
        std::optional<QCoro::Task<void>> runTaskHeld;
        std::optional<QCoro::Task<void>> actionTask;
        {
            StepHold hold(step);
            if (run == QLatin1String("sync")) {
                runTaskHeld.emplace(watched(drain(RawSyncService::sync(world.catches(), folder.path, &world.pendingPhotos(),
                                                                       &world.trips())),
                                            &running));
            } else {
                runTaskHeld.emplace(watchedPick(&runPage, &running));
            }
            QTRY_VERIFY_WITH_TIMEOUT(hold.holding || running.done, 20000);
            QVERIFY2(hold.holding, "the run ended before the step");

            if (action == QLatin1String("undo")) {
                actionTask.emplace(watched(restoreRecords(&world.state(), nullptr, {trout}, "Test", "Undid", "Undo failed"), &acting));
            } else if (action == QLatin1String("delete")) {
                actionTask.emplace(watched(world.catches().removeCatch(river->id), &acting));
            } else if (action == QLatin1String("edit")) {
                const std::function<void(Catch&)> change = [](Catch& stored) { stored.species = QStringLiteral("Perch"); };
                actionTask.emplace(watched(world.catches().editCatch(river->id, change), &acting));
            } else if (action == QLatin1String("place")) {
                auto placed = std::make_shared<Catch>();
                placed->title = QStringLiteral("Pike");
                placed->species = QStringLiteral("Pike");
                placed->latitude = 53.5;
                placed->longitude = -7.5;
                placed->date = DateTime::local(2024, 4, 2, 9);
                placed->imagePaths = {waiting->imagePath};
                actionTask.emplace(watched(world.catches().placePendingPhoto(placed, waiting->id), &acting));
            } else {
                actionTask.emplace(watchedPick(&actionPage, &acting));
            }
            hold.gate.open();
            QTRY_VERIFY_WITH_TIMEOUT(running.done && acting.done, 30000);
        }
        if (running.error) QFAIL(qPrintable("the run failed: " + errorText(running.error)));
        if (acting.error) QFAIL(qPrintable("the action failed: " + errorText(acting.error)));
        UnrecordedCopies::_waitForCleanUpsForTesting();

        const QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable("after both: " + faults.join("; ")));
        // Nothing the run did is dropped: every photo of the folder is a record's (but those of
        // the catch the angler deleted: B1, and B2 when the run had added it first).
        const bool deleted = action == QLatin1String("delete");
        const qsizetype recorded = world.recordedPaths().size();
        QVERIFY2(recorded == 7 || (deleted && recorded >= 5), qPrintable(world.recordedPaths().join(", ")));
        // Nothing the angler did is undone.
        if (action == QLatin1String("undo")) {
            const CatchPtr back = storedById(world, trout->id);
            if (window->snacks.isEmpty()) {
                QVERIFY2(back, "the Undo said nothing but did not restore the catch");
                QCOMPARE(back->species, trout->species);
                for (const QString& path : trout->imagePaths) QVERIFY(back->imagePaths.contains(path));
            } else {
                QVERIFY2(!back, qPrintable("a refused Undo restored the catch: " + window->snacks.join("; ")));
            }
        } else if (action == QLatin1String("delete")) {
            QVERIFY2(!storedById(world, river->id), "the deleted catch came back");
        } else if (action == QLatin1String("edit")) {
            const CatchPtr edited = storedById(world, river->id);
            QVERIFY(edited);
            QCOMPARE(edited->species, std::optional<QString>(QStringLiteral("Perch")));
        } else if (action == QLatin1String("place")) {
            const CatchPtr placed = storedHolding(world, waiting->imagePath);
            QVERIFY(placed);
            QCOMPARE(placed->species, std::optional<QString>(QStringLiteral("Pike")));
        }
        if (action != QLatin1String("undo")) {
            const CatchPtr kept = storedById(world, trout->id);
            QVERIFY(kept);
            QCOMPARE(kept->species, trout->species);
        }

        // As the next start finds it, with a clean sync: nothing held twice, nothing left over.
        world.restart();
        runSync(world, folder.path);
        UnrecordedCopies::_waitForCleanUpsForTesting();
        const QStringList settled = faultsOf(world);
        if (!settled.isEmpty()) QFAIL(qPrintable("after a restart and a clean sync: " + settled.join("; ")));
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
        QCOMPARE(world.recordedPaths().size(), 7);
    }

    // Clear All Data while a sync holds its first step: the run goes on after it, and what it
    // records then is in the window's lists, which read the cleared journal at once.
    void aRunGoesOnIntoTheListsAfterClearAllData() {
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const Folder folder = writeFirst(world);
        Running running;
        Running clearing;
        std::optional<QCoro::Task<void>> syncing;
        std::optional<QCoro::Task<void>> clear;
        {
            StepHold hold(1);
            syncing.emplace(watched(drain(RawSyncService::sync(world.catches(), folder.path, &world.pendingPhotos(), &world.trips())),
                                    &running));
            QTRY_VERIFY_WITH_TIMEOUT(hold.holding || running.done, 20000);
            QVERIFY(hold.holding);
            clear.emplace(watched(journal_holders::clearJournal(world.state()), &clearing));
            hold.gate.open();
            QTRY_VERIFY_WITH_TIMEOUT(running.done && clearing.done, 30000);
        }
        if (running.error) QFAIL(qPrintable("the run failed: " + errorText(running.error)));
        if (clearing.error) QFAIL(qPrintable("the clear failed: " + errorText(clearing.error)));
        UnrecordedCopies::_waitForCleanUpsForTesting();
        QVERIFY(!world.storedCatches().isEmpty());
        const QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join("; ")));
    }

    // After Clear All Data a sync names the kept copies again; the pending photo it made of one
    // is deleted while the sync still runs. The sync's own clean-up must leave that copy (the run
    // still names it), and the next clean-up, after a restart, removes it: nothing is left over.
    void aCopyARunNamedAgainGoesWithItsLaterRemoval() {
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        Folder folder = writeFirst(world);
        runSync(world, folder.path);
        runTask(DatabaseService::instance().clearAll());
        world.restart();
        Running running;
        std::optional<QCoro::Task<void>> syncing;
        {
            StepHold hold(2);
            syncing.emplace(watched(drain(RawSyncService::sync(world.catches(), folder.path, &world.pendingPhotos(), &world.trips())),
                                    &running));
            QTRY_VERIFY_WITH_TIMEOUT(hold.holding || running.done, 20000);
            QVERIFY(hold.holding);
            QCOMPARE(world.pendingPhotos().state()->size(), 1);
            Running removing;
            std::optional<QCoro::Task<void>> removal;
            removal.emplace(watched(world.pendingPhotos().removePendingPhoto(world.pendingPhotos().state()->first()->id), &removing));
            hold.gate.open();
            QTRY_VERIFY_WITH_TIMEOUT(running.done && removing.done, 30000);
            QVERIFY(!removing.error);
        }
        QVERIFY(!running.error);
        UnrecordedCopies::_waitForCleanUpsForTesting();
        QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join("; ")));

        world.restart();
        runTask(RawSyncService::cleanUpRemovedCopies());
        faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join("; ")));
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
    }

    // Window A deletes a catch; its lock file is removed; another process opens the library,
    // syncs the folder (making a bare catch of the kept copies) and ends; A's Undo then takes the
    // library back and judges on the journal as it is: the bare catch gives way, one catch holds
    // the photos, A's list is the journal's, also after a restart and a clean sync.
    void undoAfterAnotherProcessHadTheLibrary() {
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        Folder folder = writeFirst(world);
        runSync(world, folder.path);
        CatchPtr trout;
        for (const CatchPtr& record : world.storedCatches()) {
            if (record->imagePaths.size() == 2) trout = record;
        }
        QVERIFY(trout);
        runTask(world.catches().removeCatch(trout->id));
        QVERIFY(QFile::remove(world.library.root() + QStringLiteral("/Tarnwick/") + QLatin1String(LibraryLock::kFileName)));

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildArg), world.library.root(), folder.path});
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);
        QVERIFY2(storedHolding(world, trout->imagePaths.first()), "the other process made no catch of the kept copies");

        runTask(restoreRecords(&world.state(), nullptr, {trout}, "Test", "Undid", "Undo failed"));
        QVERIFY2(window->snacks.isEmpty(), qPrintable(window->snacks.join("; ")));
        const QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable("after the Undo: " + faults.join("; ")));
        QVERIFY(storedById(world, trout->id));

        world.restart();
        runSync(world, folder.path);
        UnrecordedCopies::_waitForCleanUpsForTesting();
        const QStringList settled = faultsOf(world);
        if (!settled.isEmpty()) QFAIL(qPrintable("after a restart and a clean sync: " + settled.join("; ")));
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
    }

    // A trip's Undo of two catches, the first of which cannot come back (a catch the angler gave
    // a species holds its photo now): the second comes back all the same, and the snack bar says
    // how many did, offering no Undo for a refusal that does not pass.
    void aTripsUndoRestoresEachCatchOnItsOwn() {
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const GeoPoint lough{53.0, -7.0};
        world.photo("t/A1.jpg", {lough, DateTime::local(2024, 4, 1, 10)}, 1);
        world.photo("t/B1.jpg", {GeoPoint{53.5, -7.5}, DateTime::local(2024, 4, 1, 15)}, 2);
        const QString folder = world.sourceFile("t");
        runSync(world, folder);
        const QList<CatchPtr> day = world.storedCatches();
        QCOMPARE(day.size(), 2);
        QCOMPARE(world.storedTrips().size(), 1);
        const FishingTripPtr trip = world.storedTrips().first();
        CatchPtr blocked = day.at(0);
        CatchPtr free = day.at(1);
        for (const CatchPtr& record : day) runTask(world.catches().removeCatch(record->id));
        runTask(world.trips().removeTrip(trip->id));
        // A catch of the angler's holds the first one's photo now.
        auto taken = std::make_shared<Catch>(*blocked);
        taken->id = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
        taken->species = QStringLiteral("Roach");
        runTask(world.catches().addCatch(taken));

        runTask(restoreRecords(&world.state(), trip, {blocked, free}, "Test", "Undid", "Undo failed"));
        QVERIFY2(storedById(world, free->id), "the catch nothing blocks did not come back");
        QVERIFY(!storedById(world, blocked->id));
        QCOMPARE(window->snacks, QStringList{"1 of 2 catches restored. Could not undo the rest: its photos belong to "
                                             "another catch now"});
        const QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join("; ")));
    }

    // A window whose lock file was removed while another process took the library: its folder
    // sync or Pick Photos ends saying so before it copies anything, and writes no file (no copy,
    // no note of its copies) into the library the other process holds.
    void aLostLibraryGetsNoCopy_data() {
        QTest::addColumn<QString>("run");
        QTest::newRow("folder sync") << QStringLiteral("sync");
        QTest::newRow("Pick Photos") << QStringLiteral("pick");
    }
    void aLostLibraryGetsNoCopy() {
        QFETCH(QString, run);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        Folder folder = writeFirst(world);
        writeAdded(world, folder);
        const QString appFolder = world.library.root() + QStringLiteral("/Tarnwick");
        QVERIFY(QFile::remove(appFolder + QLatin1Char('/') + QLatin1String(LibraryLock::kFileName)));
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHoldArg), world.library.root()});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.state() != QProcess::Running, 20000);
        QCOMPARE(other.readLine(), QByteArray("held\n"));
        const QStringList before = filesBelow(appFolder);

        std::exception_ptr failure;
        try {
            if (run == QLatin1String("sync")) {
                runSync(world, folder.path);
            } else {
                auto picker = std::make_shared<ScriptedImagePicker>();
                picker->answers.push_back(folder.first + folder.added);
                platform::services().imagePicker = picker;
                FakeImportPage page(world.state());
                page.answers = {false};
                runTask(importCatchPhoto(page));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        UnrecordedCopies::_waitForCleanUpsForTesting();
        QCOMPARE(filesBelow(appFolder), before);
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const LibraryLostError&) {
        } catch (...) {
            QFAIL(qPrintable("not a lost library: " + errorText(failure)));
        }
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
    }

    // A page's Undo refused because a folder, or a fresh junk file that names no window, stands
    // at the lock file's place: the snack bar says why and offers the Undo again; once the
    // reason has passed (the folder removed, the junk aged), that Undo brings the catch back.
    void aRefusedUndoStaysOnOffer_data() {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a fresh junk file") << QStringLiteral("junk");
    }
    void aRefusedUndoStaysOnOffer() {
        QFETCH(QString, inTheWay);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        Folder folder = writeFirst(world);
        runSync(world, folder.path);
        const CatchPtr record = world.storedCatches().first();
        const QObject page;
        runTask(confirmCatchDeletion(&world.state(), record, StillShown(&page), "Test",
                                     CatchDeletionLook{"dialog", "snack", std::nullopt}));
        QVERIFY(!storedById(world, record->id));
        QCOMPARE(window->snackRequests.size(), 1);
        QCOMPARE(window->snackRequests.first().actionLabel, QStringLiteral("Undo"));

        const QString lock = world.library.root() + QStringLiteral("/Tarnwick/") + QLatin1String(LibraryLock::kFileName);
        QVERIFY(QFile::remove(lock));
        if (inTheWay == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        } else {
            QFile junk(lock);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("~~~~");
        }
        window->snackRequests.first().onAction();
        QTRY_COMPARE(window->snackRequests.size(), 2);
        const SnackBarRequest refused = window->snackRequests.at(1);
        QVERIFY2(refused.text.startsWith("Could not undo: "), qPrintable(refused.text));
        QVERIFY2(refused.text.contains(inTheWay == QLatin1String("folder") ? "Remove that folder" : "try again"),
                 qPrintable(refused.text));
        QCOMPARE(refused.actionLabel, QStringLiteral("Undo"));
        QVERIFY(refused.onAction);
        QVERIFY(!storedById(world, record->id));

        // The reason passes.
        if (inTheWay == QLatin1String("folder")) {
            QVERIFY(QDir().rmdir(lock));
        } else {
            QFile junk(lock);
            QVERIFY(junk.open(QIODevice::ReadWrite));
            QVERIFY(junk.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
        refused.onAction();
        QTRY_VERIFY(storedById(world, record->id));
        QCOMPARE(window->snackRequests.size(), 2);
        const QStringList faults = faultsOf(world);
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join("; ")));
    }
};

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], kChildArg) == 0) return runChild(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], kHoldArg) == 0) return runHolder(argc, argv);
    QCoreApplication app(argc, argv);
    TestLibraryTurns test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_library_turns.moc"
