// What becomes of the library copies of records the angler removed: an Undo after the folder is
// synced again (or another photo imported), with and without the note of a run that was killed,
// and the copies left by Clear All Data and by removed pending photos when the folder is
// imported again. Real photos with EXIF, a real journal and library in a temporary folder.

#include "platform/platform.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "services/database_service.h"
#include "support/fake_import_page.h"
#include "support/import_fixture.h"
#include "support/log_capture.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "widgets/record_changes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

namespace {

QCoro::Task<void> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    auto it = co_await stream.begin();
    while (it != stream.end()) co_await ++it;
}

void runSync(ImportFixture& world, const QString& folder) {
    runTask(drain(RawSyncService::sync(world.catches(), folder, &world.pendingPhotos(), &world.trips())));
}

// What a run killed after recording its catches leaves: the note of every identifier it could
// give its copies (those recorded among them) and a copy no record names.
void leaveAKilledRunsNote(ImportFixture& world) {
    QByteArray ids;
    for (const QString& path : world.libraryPhotos()) ids += QFileInfo(path).completeBaseName().toLatin1() + '\n';
    const QByteArray orphan = "0f8fad5b-d9cb-469f-a165-70867728950e";
    world.library.writeFile("Tarnwick/.incoming/killed.ids", ids + orphan + '\n');
    world.library.writeFile("Tarnwick/photos/2024/04/" + QString::fromLatin1(orphan) + ".jpg", "half a photo");
}

class PickedFiles : public platform::ImagePicker {
public:
    explicit PickedFiles(QStringList files) : m_files(std::move(files)) {}
    QCoro::Task<QStringList> pickImages() override {
        QStringList files = m_files;
        co_return files;
    }

private:
    QStringList m_files;
};

} // namespace

class TestRemovedPhotos : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setWindowServices(nullptr); }

    // Two catches with the angler's details are deleted (their Undo offered), the folder is synced
    // again or one unrelated photo imported, then Undo: both come back once, with their details
    // and every photo on disk; bare catches the sync made of their kept copies give way, and the
    // library holds one file per recorded photo. One the angler has since made their own is not
    // overwritten: the Undo says it could not.
    void undoAfterAnotherImport_data() {
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<QString>("then");
        QTest::newRow("re-sync") << false << "sync";
        QTest::newRow("re-sync after a killed run") << true << "sync";
        QTest::newRow("one photo picked") << false << "pick";
        QTest::newRow("one photo picked after a killed run") << true << "pick";
        QTest::newRow("re-sync, the new catch given a species") << false << "sync, edit";
    }
    void undoAfterAnotherImport() {
        QFETCH(bool, interrupted);
        QFETCH(QString, then);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        for (int day = 1; day <= 4; ++day) {
            world.photo(QStringLiteral("d%1.jpg").arg(day), {GeoPoint{52.0 + day, -7.0}, DateTime::local(2024, 4, day, 10)}, day);
        }
        world.photo("d1b.jpg", {GeoPoint{53.0, -7.0}, DateTime::local(2024, 4, 1, 10, 1)}, 11);
        runSync(world, world.sourceFolder());
        QCOMPARE(world.libraryPhotos().size(), 5);
        runTask(world.catches().loadCatches());
        QList<CatchPtr> removed;
        for (const CatchPtr& record : world.storedCatches()) {
            if (record->date.day() > 2) continue;
            auto detailed = std::make_shared<Catch>(*record);
            detailed->species = QStringLiteral("Pike");
            detailed->weightGrams = 4200.0;
            detailed->description = QStringLiteral("By the reeds");
            runTask(world.catches().updateCatch(detailed));
            removed.append(detailed);
        }
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed[0]->photoCount() + removed[1]->photoCount(), 3);
        if (interrupted) leaveAKilledRunsNote(world);
        for (const CatchPtr& record : std::as_const(removed)) runTask(world.catches().removeCatch(record->id));

        int expected = 4;
        if (then.startsWith(QLatin1String("sync"))) {
            runSync(world, world.sourceFolder());
        } else {
            QTemporaryDir other;
            const QString picked = writeExifPhoto(other.filePath("new.jpg"), {GeoPoint{54.5, -8.0}, DateTime::local(2024, 4, 9, 10)}, 30);
            platform::services().imagePicker = std::make_shared<PickedFiles>(QStringList{picked});
            FakeImportPage page(world.state());
            QVERIFY(runTask(importCatchPhoto(page)));
            ++expected;
        }
        if (then.endsWith(QLatin1String("edit"))) {
            for (const CatchPtr& record : world.storedCatches()) {
                if (!record->imagePaths.contains(removed[0]->imagePath())) continue;
                auto own = std::make_shared<Catch>(*record);
                own->species = QStringLiteral("Perch");
                runTask(world.catches().updateCatch(own));
            }
        }

        LogCapture log;
        for (const CatchPtr& record : std::as_const(removed)) {
            runTask(restoreRecords(&world.state(), nullptr, {record}, QStringLiteral("Test"), QStringLiteral("Undid ") + record->id,
                                   QStringLiteral("Undo failed ") + record->id));
        }

        const QList<CatchPtr> stored = world.storedCatches();
        QCOMPARE(stored.size(), expected);
        QCOMPARE(world.catches().state()->size(), expected);
        for (int k = 0; k < removed.size(); ++k) {
            const CatchPtr& wanted = removed[k];
            const bool refused = k == 0 && then.endsWith(QLatin1String("edit"));
            CatchPtr back;
            for (const CatchPtr& record : stored) {
                if (record->id == wanted->id) back = record;
            }
            if (refused) {
                QVERIFY(!back);
                QCOMPARE(window->snacks, QStringList{"Could not undo: its photos belong to another catch now"});
                QVERIFY(log.contains("Test", "Undo failed " + wanted->id));
                continue;
            }
            QVERIFY2(back, qPrintable("not restored: " + wanted->id));
            QCOMPARE(back->species, wanted->species);
            QCOMPARE(back->weightGrams, wanted->weightGrams);
            QCOMPARE(back->description, wanted->description);
            QCOMPARE(back->imagePaths, wanted->imagePaths);
            QVERIFY(log.contains("Test", "Undid " + wanted->id));
        }
        if (!then.endsWith(QLatin1String("edit"))) QVERIFY(window->snacks.isEmpty());
        QVERIFY(!log.contains("CatchProvider", "Duplicate catch skipped: " + removed[1]->imagePath()));
        // Every recorded photo is on disk, once; nothing else is left but a killed run's orphan
        // until the next run's recovery.
        const QStringList recorded = world.recordedPaths();
        QCOMPARE(QSet<QString>(recorded.cbegin(), recorded.cend()).size(), recorded.size());
        QStringList files = world.libraryPhotos();
        files.removeAll(QStringLiteral("photos/2024/04/0f8fad5b-d9cb-469f-a165-70867728950e.jpg"));
        QCOMPARE(files, recorded);
    }

    // One library file per photo after any sequence of removals and imports: Clear All Data, the
    // removal of pending photos or of catches, then the same folder synced twice.
    void oneFilePerPhotoAfterRemovalAndTwoImports_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<int>("reused"); // copies named again by the first import instead of copied again
        QTest::newRow("clear all data") << "clear" << 10;
        QTest::newRow("delete pending photos") << "pending" << 3;
        QTest::newRow("delete catches") << "catches" << 3;
        QTest::newRow("clear all data after deleting catches") << "catches, clear" << 10;
    }
    void oneFilePerPhotoAfterRemovalAndTwoImports() {
        QFETCH(QString, removal);
        QFETCH(int, reused);
        ImportFixture world;
        for (int i = 0; i < 6; ++i) {
            world.photo(QStringLiteral("c%1.jpg").arg(i), {GeoPoint{52.0 + i, -7.0}, DateTime::local(2024, 4, 1 + i, 10)}, i);
        }
        for (int i = 0; i < 4; ++i) world.photo(QStringLiteral("p%1.jpg").arg(i), {std::nullopt, DateTime::local(2024, 4, 9, 10 + i)}, 20 + i);
        runSync(world, world.sourceFolder());
        const int photos = 10;
        QCOMPARE(world.libraryPhotos().size(), photos);
        runTask(world.catches().loadCatches());
        runTask(world.pendingPhotos().loadPendingPhotos());

        if (removal.contains(QLatin1String("catches"))) {
            const QList<CatchPtr> stored = world.storedCatches();
            for (int i = 0; i < 3; ++i) runTask(world.catches().removeCatch(stored[i]->id));
        }
        if (removal.contains(QLatin1String("pending"))) {
            const QList<PendingPhotoPtr> stored = world.storedPendingPhotos();
            for (int i = 0; i < 3; ++i) runTask(world.pendingPhotos().removePendingPhoto(stored[i]->id));
        }
        if (removal.contains(QLatin1String("clear"))) {
            runTask(DatabaseService::instance().clearAll());
            runTask(world.catches().loadCatches());
            runTask(world.pendingPhotos().loadPendingPhotos());
        }

        for (int round = 1; round <= 2; ++round) {
            LogCapture log;
            runSync(world, world.sourceFolder());
            QCOMPARE(log.startingWith("RawSyncService", "Reusing the library's copy ").size(), round == 1 ? reused : 0);
            QCOMPARE(world.storedCatches().size(), 6);
            QCOMPARE(world.storedPendingPhotos().size(), 4);
            QCOMPARE(world.libraryPhotos().size(), photos);
            QCOMPARE(world.libraryPhotos(), world.recordedPaths());
        }
    }
};

QTEST_GUILESS_MAIN(TestRemovedPhotos)
#include "test_removed_photos.moc"
