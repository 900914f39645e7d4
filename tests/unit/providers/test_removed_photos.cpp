// What becomes of the library copies of records the angler removed: an Undo after the folder is
// synced again (or another photo imported), with and without the note of a run that was killed;
// an Undo after another import, a change and a restart or Clear All Data, checked after every
// step; and the copies left by Clear All Data and by removed pending photos when the folder is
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

// The photos of one table row: folder A (two photos of one catch and one without a position),
// folder B (another catch and another pending photo), and a third photo of A's catch on its own.
struct Photos {
    QStringList a;
    QString b;
    QString extra;
};

Photos writePhotos(ImportFixture& world) {
    const GeoPoint lough{53.0, -7.0};
    Photos photos;
    photos.a = {world.photo("a/a1.jpg", {lough, DateTime::local(2024, 4, 1, 10)}, 1),
                world.photo("a/a2.jpg", {lough, DateTime::local(2024, 4, 1, 10, 1)}, 2),
                world.photo("a/p1.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3)};
    world.photo("b/b1.jpg", {GeoPoint{54.5, -8.0}, DateTime::local(2024, 4, 9, 10)}, 30);
    world.photo("b/q1.jpg", {std::nullopt, DateTime::local(2024, 4, 9, 11)}, 31);
    photos.b = world.sourceFile("b");
    photos.extra = world.photo("extra/a3.jpg", {lough, DateTime::local(2024, 4, 1, 10, 2)}, 4);
    return photos;
}

// Picks the files; the photos without a position are saved as pending.
void pick(ImportFixture& world, const QStringList& files) {
    platform::services().imagePicker = std::make_shared<PickedFiles>(files);
    FakeImportPage page(world.state());
    page.answers = {false};
    runTask(importCatchPhoto(page));
}

// Places the pending photo on the catch the angler fills in.
void place(ImportFixture& world, const PendingPhotoPtr& photo, const QString& species) {
    auto record = std::make_shared<Catch>();
    record->title = species;
    record->species = species;
    record->weightGrams = 4200.0;
    record->latitude = 53.5;
    record->longitude = -7.5;
    record->date = photo->date.value_or(DateTime::local(2024, 4, 2, 9));
    record->imagePaths = {photo->imagePath};
    runTask(world.catches().placePendingPhoto(record, photo->id));
}

CatchPtr catchHolding(const QList<CatchPtr>& catches, const QString& path) {
    for (const CatchPtr& record : catches) {
        if (record->imagePaths.contains(path)) return record;
    }
    return nullptr;
}

PendingPhotoPtr pendingOn(const QList<PendingPhotoPtr>& photos, const QString& folder) {
    for (const PendingPhotoPtr& photo : photos) {
        if (photo->imagePath.startsWith(folder)) return photo;
    }
    return nullptr;
}

} // namespace

class TestRemovedPhotos : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setWindowServices(nullptr); }

    // A catch with the angler's details and a placed pending photo are deleted (their Undo
    // offered); then another folder is synced, or the same photos are picked or synced again;
    // then the new catch is given details, or one more photo joins it, or its pending photo is
    // placed again; then Undo. Each with and without a restart and a second round of the same
    // before the delete, and with and without Clear All Data and a re-import first. After every
    // step each record's file is there, no photo is named twice or copied twice and no two
    // catches share an identifier. An Undo goes through (bare catches and pending photos made of
    // its copies give way) unless the angler made one of those their own: then it says so.
    void undoAfterDeleteAndReimport_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("clear");
        for (const char* between : {"other folder", "pick again", "re-sync"}) {
            for (const char* then : {"", "edit", "add a photo", "place again"}) {
                for (const bool restart : {false, true}) {
                    for (const bool clear : {false, true}) {
                        const QByteArray name = QByteArray(between) + (*then ? QByteArray(", ") + then : QByteArray()) +
                                                (restart ? ", after a restart" : "") + (clear ? ", after clear all" : "");
                        QTest::newRow(name.constData()) << QString::fromLatin1(between) << QString::fromLatin1(then) << restart << clear;
                    }
                }
            }
        }
    }
    void undoAfterDeleteAndReimport() {
        QFETCH(QString, between);
        QFETCH(QString, then);
        QFETCH(bool, restart);
        QFETCH(bool, clear);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const Photos photos = writePhotos(world);
        const bool picking = between == QLatin1String("pick again");
        QString step;
        const auto check = [&] {
            const QStringList faults = world.holdingFaults();
            if (!faults.isEmpty()) QFAIL(qPrintable("after " + step + ": " + faults.join("; ")));
        };
        // The catch of A's photos given a species, and A's pending photo placed as a Pike.
        CatchPtr trout;
        CatchPtr pike;
        const auto importAndDetail = [&] {
            if (picking) pick(world, photos.a);
            else runSync(world, world.sourceFile("a"));
            runTask(world.catches().loadCatches());
            runTask(world.pendingPhotos().loadPendingPhotos());
            const CatchPtr made = catchHolding(world.storedCatches(), world.recordedPaths().first());
            QVERIFY(made);
            trout = std::make_shared<Catch>(*made);
            trout->species = QStringLiteral("Trout");
            runTask(world.catches().updateCatch(trout));
            const PendingPhotoPtr waiting = pendingOn(world.storedPendingPhotos(), "photos/pending/");
            QVERIFY(waiting);
            place(world, waiting, QStringLiteral("Pike"));
            pike = catchHolding(*world.catches().state(), waiting->imagePath);
            QVERIFY(pike);
            QCOMPARE(world.storedCatches().size(), 2);
            QVERIFY(world.storedPendingPhotos().isEmpty());
        };
        step = "the import";
        importAndDetail();
        if (QTest::currentTestFailed()) return;
        check();
        if (QTest::currentTestFailed()) return;
        if (clear) {
            runTask(DatabaseService::instance().clearAll());
            world.restart();
            step = "clear all and a second import";
            importAndDetail();
            if (QTest::currentTestFailed()) return;
        if (QTest::currentTestFailed()) return;
            check();
            if (QTest::currentTestFailed()) return;
        if (QTest::currentTestFailed()) return;
        }
        if (restart) {
            runTask(world.catches().removeCatch(trout->id));
            runTask(world.catches().removeCatch(pike->id));
            world.restart();
            step = "a delete, a restart and a third import";
            importAndDetail();
            if (QTest::currentTestFailed()) return;
        if (QTest::currentTestFailed()) return;
            // The third import killed before its clean-up: the earlier delete's note still names
            // the copies the new catches hold.
            world.library.writeFile("Tarnwick/.removed/earlier.paths", (trout->imagePaths + pike->imagePaths).join('\n').toUtf8() + '\n');
            check();
            if (QTest::currentTestFailed()) return;
        if (QTest::currentTestFailed()) return;
        }

        const QList<CatchPtr> removed{trout, pike};
        for (const CatchPtr& record : removed) runTask(world.catches().removeCatch(record->id));
        step = "the delete";
        check();
        if (QTest::currentTestFailed()) return;

        step = between;
        if (between == QLatin1String("other folder")) runSync(world, photos.b);
        else if (picking) pick(world, photos.a);
        else runSync(world, world.sourceFile("a"));
        check();
        if (QTest::currentTestFailed()) return;

        step = then;
        const bool sameAgain = between != QLatin1String("other folder");
        if (then == QLatin1String("edit")) {
            const CatchPtr made = sameAgain ? catchHolding(world.storedCatches(), trout->imagePath())
                                            : catchHolding(world.storedCatches(), world.storedCatches().first()->imagePath());
            QVERIFY(made);
            auto own = std::make_shared<Catch>(*made);
            own->species = QStringLiteral("Perch");
            runTask(world.catches().updateCatch(own));
        } else if (then == QLatin1String("add a photo")) {
            pick(world, QStringList{photos.a[0], photos.a[1], photos.extra});
        } else if (then == QLatin1String("place again")) {
            const PendingPhotoPtr waiting = pendingOn(world.storedPendingPhotos(), "photos/pending/");
            QVERIFY(waiting);
            place(world, waiting, QStringLiteral("Perch"));
        }
        check();
        if (QTest::currentTestFailed()) return;

        step = "the Undo";
        for (const CatchPtr& record : removed) {
            runTask(restoreRecords(&world.state(), nullptr, {record}, QStringLiteral("Test"), QStringLiteral("Undid"),
                                   QStringLiteral("Undo failed")));
        }
        check();
        if (QTest::currentTestFailed()) return;
        // Refused where the angler made the new catch of its photos their own.
        const bool troutRefused = (then == QLatin1String("edit") && sameAgain) || then == QLatin1String("add a photo");
        const bool pikeRefused = then == QLatin1String("place again") && sameAgain;
        QStringList expectedSnacks;
        for (const bool refused : {troutRefused, pikeRefused}) {
            if (refused) expectedSnacks.append(QStringLiteral("Could not undo: its photos belong to another catch now"));
        }
        QCOMPARE(window->snacks, expectedSnacks);
        const QList<CatchPtr> stored = world.storedCatches();
        for (const CatchPtr& wanted : removed) {
            const bool refused = wanted == trout ? troutRefused : pikeRefused;
            CatchPtr back;
            for (const CatchPtr& record : stored) {
                if (record->id == wanted->id) back = record;
            }
            if (refused) {
                QVERIFY2(!back || back->species != wanted->species, qPrintable("stored over another catch: " + wanted->id));
                continue;
            }
            QVERIFY2(back, qPrintable("not restored: " + wanted->title));
            QCOMPARE(back->species, wanted->species);
            QCOMPARE(back->weightGrams, wanted->weightGrams);
            QCOMPARE(back->imagePaths, wanted->imagePaths);
        }
        // Nothing of the Undo's photos is pending any more, and nothing stays behind unnamed.
        for (const PendingPhotoPtr& photo : world.storedPendingPhotos()) QVERIFY(photo->imagePath != pike->imagePath() || pikeRefused);
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
    }

    // A photo without a position placed by Pick Photos (a dated copy), its catch deleted, then the
    // photo synced again: a pending photo on a copy of its own, since a pending photo's copy lies
    // in the pending folder. Undo: the catch is back and that pending photo gives way; its copy
    // goes at the next import's clean-up.
    void undoTakesBackAPendingPhotoOfItsOwnPhoto() {
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const QString photo = world.photo("a/p.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3);
        platform::services().imagePicker = std::make_shared<PickedFiles>(QStringList{photo});
        {
            FakeImportPage page(world.state());
            page.answers = {true};
            page.pickedLocation = GeoPoint{53.4, -7.4};
            QVERIFY(runTask(importCatchPhoto(page)));
        }
        runTask(world.catches().loadCatches());
        auto pike = std::make_shared<Catch>(*world.storedCatches().first());
        pike->species = QStringLiteral("Pike");
        runTask(world.catches().updateCatch(pike));
        runTask(world.catches().removeCatch(pike->id));
        runSync(world, world.sourceFile("a"));
        QCOMPARE(world.storedPendingPhotos().size(), 1);

        runTask(restoreRecords(&world.state(), nullptr, {pike}, QStringLiteral("Test"), QStringLiteral("Undid"), QStringLiteral("Undo failed")));
        QVERIFY(window->snacks.isEmpty());
        QCOMPARE(world.storedCatches().size(), 1);
        QCOMPARE(world.storedCatches().first()->species, pike->species);
        QVERIFY(world.storedPendingPhotos().isEmpty());
        QVERIFY(world.pendingPhotos().state()->isEmpty());
        QCOMPARE(world.holdingFaults(), QStringList());
        runSync(world, world.sourceFile("a"));
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
    }

    // One photo under two kept copies: placed by Pick Photos (a dated copy) and deleted, then
    // synced again (a pending copy of its own), placed and deleted, its Undo offered. Picking the
    // same photo again with a location takes the dated copy. Undo: a catch that holds the same
    // photo under its other copy holds that photo; bare, it gives way, and with a photo of its own
    // the Undo is refused. Never are two records left on one photo.
    void undoOverTheSamePhotoUnderItsOtherCopy_data() {
        QTest::addColumn<bool>("withAPhotoOfItsOwn");
        QTest::newRow("a bare catch gives way") << false;
        QTest::newRow("a catch with a photo of its own refuses") << true;
    }
    void undoOverTheSamePhotoUnderItsOtherCopy() {
        QFETCH(bool, withAPhotoOfItsOwn);
        ImportFixture world;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const QString photo = world.photo("a/p.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3);
        const auto pickPlaced = [&](const QStringList& files) {
            platform::services().imagePicker = std::make_shared<PickedFiles>(files);
            FakeImportPage page(world.state());
            page.answers = {true};
            page.pickedLocation = GeoPoint{53.4, -7.4};
            QVERIFY(runTask(importCatchPhoto(page)));
        };
        pickPlaced({photo});
        runTask(world.catches().loadCatches());
        runTask(world.catches().removeCatch(world.storedCatches().first()->id));
        runSync(world, world.sourceFile("a"));
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        place(world, world.storedPendingPhotos().first(), QStringLiteral("Pike"));
        const CatchPtr pike = world.storedCatches().first();
        runTask(world.catches().removeCatch(pike->id));

        QVERIFY(QDir().mkpath(world.sourceFile("b")));
        QVERIFY(QFile::copy(photo, world.sourceFile("b") + QStringLiteral("/p copy.jpg")));
        QStringList again{world.sourceFile("b") + QStringLiteral("/p copy.jpg")};
        if (withAPhotoOfItsOwn)
            again.append(world.photo("b/l.jpg", {GeoPoint{53.4, -7.4}, DateTime::local(2024, 4, 2, 9, 1)}, 40));
        pickPlaced(again);
        QCOMPARE(world.storedCatches().size(), 1);
        QVERIFY(!world.storedCatches().first()->imagePaths.contains(pike->imagePaths.first()));
        QCOMPARE(world.holdingFaults(), QStringList());

        runTask(restoreRecords(&world.state(), nullptr, {pike}, QStringLiteral("Test"), QStringLiteral("Undid"), QStringLiteral("Undo failed")));
        QCOMPARE(world.holdingFaults(), QStringList());
        if (withAPhotoOfItsOwn) {
            QCOMPARE(window->snacks.size(), 1);
            QVERIFY2(window->snacks.first().contains(QStringLiteral("its photos belong to another catch now")),
                     qPrintable(window->snacks.first()));
            QCOMPARE(world.storedCatches().size(), 1);
            QVERIFY(world.storedCatches().first()->species != pike->species);
        } else {
            QVERIFY(window->snacks.isEmpty());
            QCOMPARE(world.storedCatches().size(), 1);
            QCOMPARE(world.storedCatches().first()->species, pike->species);
        }
        // The first catch's Undo, still offered, keeps the dated copy until the window goes.
        world.restart();
        runSync(world, world.sourceFile("a"));
        QCOMPARE(world.holdingFaults(), QStringList());
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
    }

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
