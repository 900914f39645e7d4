// The sync holder over real folder syncs: the states it publishes, one run at a time, a failing
// stream, a disposed holder; the navigation index.

#include "core/sql/sql_error.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "providers/settings_provider.h"
#include "providers/sync_provider.h"
#include "services/library_runs.h"
#include "services/photo_library_service.h"
#include "support/import_fixture.h"
#include "support/journal_step_gate.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using namespace tarnwick;

namespace {

QCoro::Task<void> startSync(ImportFixture& world, const QString& folder) {
    return world.state().notifier(syncProvider).startSync(world.catches(), folder, &world.pendingPhotos(), &world.trips());
}

QStringList listedNames(const QString& folder) {
    QStringList names;
    for (const QString& file : RawSyncService::_listImageFiles(folder)) names.append(QFileInfo(file).fileName());
    return names;
}

} // namespace

namespace QTest {
template <>
char* toString(const SyncState& s) {
    return qstrdup(QStringLiteral("(%1, %2, %3, \"%4\", skipped %5: %6)")
                       .arg(tarnwick::toString(s.status))
                       .arg(s.total)
                       .arg(s.processed)
                       .arg(s.currentFile)
                       .arg(s.skipped)
                       .arg(s.skippedNames.join(", "))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestSyncProvider : public QObject {
    Q_OBJECT

private slots:
    void statusTextForm() {
        QCOMPARE(toString(SyncStatus::idle), QStringLiteral("SyncStatus.idle"));
        QCOMPARE(toString(SyncStatus::syncing), QStringLiteral("SyncStatus.syncing"));
        QCOMPARE(toString(SyncStatus::done), QStringLiteral("SyncStatus.done"));
    }

    void copyWithKeepsWhatIsNotGiven() {
        const SyncState initial;
        QCOMPARE(initial, (SyncState{SyncStatus::idle, 0, 0, QString()}));
        const SyncState running{SyncStatus::syncing, 3, 1, QStringLiteral("b.jpg")};
        QCOMPARE(running.copyWith(SyncStatus::done), (SyncState{SyncStatus::done, 3, 1, QStringLiteral("b.jpg")}));
        QCOMPARE(running.copyWith(std::nullopt, std::nullopt, 3, QString()),
                 (SyncState{SyncStatus::syncing, 3, 3, QString()}));
        QCOMPARE(running.copyWith(), running);
    }

    void navigationIndexStartsAtHomeAndIsSet() {
        ProviderContainer container;
        QCOMPARE(container.read(navigationIndexProvider), 0);
        container.notifier(navigationIndexProvider).set(1);
        QCOMPARE(container.read(navigationIndexProvider), 1);
        ProviderContainer other;
        QCOMPARE(other.read(navigationIndexProvider), 0);
    }

    // Three images: syncing, one state per record, then done with the last record's counts. The
    // next run starts with those counts until its first record; an empty folder gives none.
    void statesOfARunAndTheNext() {
        ImportFixture world;
        LogCapture log;
        for (int i = 0; i < 3; ++i) world.photo(QStringLiteral("p%1.jpg").arg(i), {std::nullopt, DateTime::local(2024, 5, 2, 7, i)}, i);
        QList<SyncState> states;
        const auto subscription = world.state().listen(syncProvider, [&](const SyncState&, const SyncState& next) { states.append(next); });
        runTask(startSync(world, world.sourceFolder()));

        const QStringList names = listedNames(world.sourceFolder());
        QCOMPARE(states, (QList<SyncState>{{SyncStatus::syncing, 0, 0, QString()},
                                           {SyncStatus::syncing, 3, 0, names[0]},
                                           {SyncStatus::syncing, 3, 1, names[1]},
                                           {SyncStatus::syncing, 3, 2, names[2]},
                                           {SyncStatus::syncing, 3, 3, QString()},
                                           {SyncStatus::done, 3, 3, QString()}}));
        const QString folderName = QFileInfo(world.sourceFolder()).fileName();
        QCOMPARE(log.messages("SyncProvider"),
                 (QStringList{"Sync started: " + folderName, "Sync progress: 0/3", "Sync progress: 1/3", "Sync progress: 2/3",
                              "Sync progress: 3/3", "Sync complete: 3 files processed"}));
        QCOMPARE(world.storedPendingPhotos().size(), 3);

        states.clear();
        runTask(startSync(world, world.sourceFile("empty")));
        QCOMPARE(states, (QList<SyncState>{{SyncStatus::syncing, 3, 3, QString()}, {SyncStatus::done, 3, 3, QString()}}));
    }

    // Photos a run could not copy (here the library refuses its pending folder) are counted and
    // named in its states; the next run starts again from none.
    void skippedPhotosAreCountedPerRun() {
        ImportFixture world;
        for (int i = 0; i < 2; ++i) world.photo(QStringLiteral("p%1.jpg").arg(i), {std::nullopt, DateTime::local(2024, 5, 2, 7, i)}, i);
        world.library.writeFile("Tarnwick/photos/pending", "not a folder");
        runTask(startSync(world, world.sourceFolder()));
        QCOMPARE(world.state().read(syncProvider),
                 (SyncState{SyncStatus::done, 2, 2, QString(), 2, QString(), listedNames(world.sourceFolder())}));
        QVERIFY(world.storedPendingPhotos().isEmpty());

        QFile::remove(world.library.path("Tarnwick/photos/pending"));
        QList<SyncState> states;
        const auto subscription = world.state().listen(syncProvider, [&](const SyncState&, const SyncState& next) { states.append(next); });
        runTask(startSync(world, world.sourceFolder()));
        QCOMPARE(states.first(), (SyncState{SyncStatus::syncing, 2, 2, QString(), 0}));
        QCOMPARE(states.last(), (SyncState{SyncStatus::done, 2, 2, QString(), 0}));
        QCOMPARE(world.storedPendingPhotos().size(), 2);
    }

    // A second request while a sync runs is dropped: nothing logged, nothing published.
    // A sync runs in the library it started in: the library folder is not changed under it (the
    // change is refused before anything is stored, saying why), and once the run has ended the
    // change goes through. No run starts while the folder is being changed.
    void theLibraryFolderIsNotChangedUnderARun() {
        ImportFixture world;
        world.photo("a.jpg", {GeoPoint{53.35, -6.26}, DateTime::local(2024, 5, 2, 7)});
        world.photo("b.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 8)}, 1);
        FakePreferences& prefs = world.platform.preferences->data();
        prefs.values.insert("library_root_path", world.library.root());
        world.state().read(settingsProvider);
        QTRY_VERIFY(world.state().read(settingsProvider)->isLoaded);
        auto& settings = world.state().notifier(settingsProvider);
        TempLibrary next;
        const int writes = prefs.writeCount;

        JournalStepGate steps;
        steps.holdOne();
        QCoro::Task<void> run = startSync(world, world.sourceFolder());
        QTRY_VERIFY(steps.holdNext == 0); // held at its first save
        try {
            runTask(settings.setLibraryRootPath(next.root()));
            QFAIL("the library folder must not change under a running sync");
        } catch (const LibraryBusyError& error) {
            QCOMPARE(errorText(error), LibrarySwitch::runInProgressText());
        }
        QCOMPARE(prefs.writeCount, writes);
        QCOMPARE(world.state().read(settingsProvider)->libraryRootPath, std::optional<QString>(world.library.root()));
        QCOMPARE(PhotoLibraryService::instance().root(), std::optional<QString>(world.library.root()));

        steps.gate.open();
        runTask(std::move(run));
        QCOMPARE(world.storedCatches().size(), 1);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        QCOMPARE(world.storedTrips().size(), 1);
        QCOMPARE(world.libraryPhotos().size(), 2);
        QVERIFY(next.files().isEmpty());

        runTask(settings.setLibraryRootPath(next.root()));
        QCOMPARE(world.state().read(settingsProvider)->libraryRootPath, std::optional<QString>(next.root()));

        // The other way round: a run asked for while the folder changes writes nothing.
        const QStringList before = next.files();
        {
            const LibrarySwitch switching;
            LogCapture log;
            runTask(startSync(world, world.sourceFolder()));
            QCOMPARE(log.startingWith("SyncProvider", "Sync failed").size(), 1);
        }
        QCOMPARE(next.files(), before);
        QCOMPARE(toString(world.state().read(syncProvider).status), toString(SyncStatus::done));
    }

    void secondStartIsIgnored() {
        ImportFixture world;
        JournalStepGate steps;
        world.photo("p.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 7)});
        steps.holdOne();
        QCoro::Task<void> first = startSync(world, world.sourceFolder());
        QTRY_VERIFY(steps.holdNext == 0); // held at the pending photo's save
        const SyncState during = world.state().read(syncProvider);
        QVERIFY(during.status == SyncStatus::syncing);

        LogCapture log;
        int published = 0;
        const auto subscription = world.state().listen(syncProvider, [&](const SyncState&, const SyncState&) { ++published; });
        runTask(startSync(world, world.sourceFolder()));
        QCOMPARE(published, 0);
        QVERIFY(log.messages("SyncProvider").isEmpty());

        steps.gate.open();
        runTask(std::move(first));
        QCOMPARE(world.state().read(syncProvider), (SyncState{SyncStatus::done, 1, 1, QString()}));
        QCOMPARE(world.storedPendingPhotos().size(), 1);
    }

    // The stream fails after its first record (the photo library is not configured, so the first
    // copy fails): "Sync failed" with the error, and the status done with that record's counts.
    void failingStreamEndsDone() {
        ImportFixture world;
        LogCapture log;
        world.photo("x.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 7)}, 1);
        world.photo("y.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 8)}, 2);
        PhotoLibraryService::instance()._resetForTesting();
        runTask(startSync(world, world.sourceFolder()));

        const QStringList names = listedNames(world.sourceFolder());
        QCOMPARE(world.state().read(syncProvider),
                 (SyncState{SyncStatus::done, 2, 0, names[0], 0,
                            "Bad state: PhotoLibraryService not configured. Call configure() first (happens "
                            "automatically when SettingsNotifier loads the library path)."}));
        const auto failed = log.startingWith("SyncProvider", "Sync failed");
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].level, 1000);
        QVERIFY(failed[0].error && failed[0].error->contains("PhotoLibraryService not configured"));
        QVERIFY(log.contains("SyncProvider", "Sync complete: 2 files processed"));
        QVERIFY(world.storedPendingPhotos().isEmpty());
    }

    // A sync that fails is not shown as one that worked: the state keeps why, in the angler's
    // words, for the shell to say; nothing was recorded; the next run starts without it.
    void aFailedSyncKeepsWhy_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failure");
        QTest::newRow("journal full at the first catch") << "journal full" << "Could not save to the journal: the disk is full";
        QTest::newRow("library folder gone") << "library gone"
                                             << "Could not write to the library \"%1\": the folder is not there any more "
                                                "(is its drive connected?)";
    }
    void aFailedSyncKeepsWhy() {
        QFETCH(QString, fault);
        QFETCH(QString, failure);
        ImportFixture world;
        for (int i = 0; i < 3; ++i) {
            world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{53.0 + i, -6.0}, DateTime::local(2024, 5, 1 + i, 9)}, i);
        }
        const QString away = world.library.root() + QStringLiteral("-away");
        if (fault == QLatin1String("journal full")) {
            // What the journal's store raises for a full disk (SQLITE_FULL), at the first catch's save.
            setJournalStepHookForTesting([]() -> QCoro::Task<void> {
                throw SqlError(QStringLiteral("database or disk is full (code 13) while running: INSERT INTO catches"),
                               SQLITE_FULL);
                co_return;
            });
        } else {
            QVERIFY(QFile::rename(world.library.root(), away));
        }
        runTask(startSync(world, world.sourceFolder()));
        setJournalStepHookForTesting({});
        if (fault == QLatin1String("library gone")) QVERIFY(QFile::rename(away, world.library.root()));

        const SyncState ended = world.state().read(syncProvider);
        QVERIFY(ended.status == SyncStatus::done);
        QCOMPARE(ended.failure, failure.arg(QFileInfo(world.library.root()).fileName()));
        QVERIFY(world.storedCatches().isEmpty());

        runTask(startSync(world, world.sourceFolder()));
        QCOMPARE(world.state().read(syncProvider), (SyncState{SyncStatus::done, 3, 3, QString(), 0, QString()}));
        QCOMPARE(world.storedCatches().size(), 3);
    }

    // The window stays live: the event loop turns between one photo's record and the next, also
    // while only EXIF data are read (located photos are copied after all of them are read).
    void eventLoopRunsBetweenRecords() {
        ImportFixture world;
        for (int i = 0; i < 3; ++i) {
            world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{53.0 + i, -6.0}, DateTime::local(2024, 5, 2, 7)}, i);
        }
        bool turned = false;
        // The last turn posted is still pending when the test ends: it goes with this scope.
        QObject scope;
        QList<bool> turnedBeforeRecord;
        const auto subscription = world.state().listen(syncProvider, [&](const SyncState&, const SyncState& next) {
            if (next.status != SyncStatus::syncing || next.total == 0) return;
            turnedBeforeRecord.append(turned);
            turned = false;
            QTimer::singleShot(0, &scope, [&turned] { turned = true; });
        });
        runTask(startSync(world, world.sourceFolder()));
        // Three reads, three copies, the end.
        QCOMPARE(turnedBeforeRecord, (QList<bool>{false, true, true, true, true, true, true}));
    }

    // A holder disposed during a run stops consuming: the run ends at its next record and the
    // rest of the folder is left alone; nothing more is published.
    void disposedHolderStopsTheRun() {
        ImportFixture world;
        JournalStepGate steps;
        LogCapture log;
        world.photo("x.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 7)}, 1);
        world.photo("y.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 8)}, 2);
        steps.holdOne();
        QCoro::Task<void> running = startSync(world, world.sourceFolder());
        QTRY_VERIFY(steps.holdNext == 0);
        world.state().invalidate(syncProvider);
        steps.gate.open();
        runTask(std::move(running));
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        QCOMPARE(world.libraryPhotos().size(), 1);
        QVERIFY(!log.contains("SyncProvider", "Sync complete: 2 files processed"));
        QVERIFY(world.state().read(syncProvider).status == SyncStatus::idle);
    }
};

QTEST_GUILESS_MAIN(TestSyncProvider)
#include "test_sync_provider.moc"
