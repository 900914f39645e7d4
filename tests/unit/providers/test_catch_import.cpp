// The photo import and the folder import, run for a fake page over real photos with EXIF, a real
// journal in a temporary library and the stand-in's weather route.

#include "exceptions/library_errors.h"
#include "platform/platform.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "providers/sync_provider.h"
#include "services/database_service.h"
#include "support/fake_import_page.h"
#include "support/file_size_limit.h"
#include "support/import_fixture.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/run_task.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace tarnwick;

namespace {

const GeoPoint kLough{53.25, -6.5};
const GeoPoint kRiver{53.5, -7.25};

// One picked file: with a position or not, taken on 1 May 2024 at 09:<minute>, or a GIF.
struct Picked {
    QString name;
    std::optional<GeoPoint> position;
    std::optional<int> minute;
    bool gif = false;
};

// A 1×1 GIF, which carries no EXIF data.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

QStringList writePicked(ImportFixture& world, const QList<Picked>& picked) {
    QStringList paths;
    int seed = 0;
    for (const Picked& photo : picked) {
        if (photo.gif) {
            QFile file(world.sourceFile(photo.name));
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the GIF");
            file.write(kGif);
            paths.append(file.fileName());
            continue;
        }
        std::optional<DateTime> taken;
        if (photo.minute) taken = DateTime::local(2024, 5, 1, 9, *photo.minute);
        paths.append(world.photo(photo.name, {photo.position, taken}, ++seed));
    }
    return paths;
}

// Answers with a scripted list once, and can close the page or fail instead.
class TestImagePicker : public platform::ImagePicker {
public:
    QCoro::Task<QStringList> pickImages() override {
        if (failure) throw platform::PlatformError(failure->toStdString());
        if (closeAfter) closeAfter->shown = false;
        QStringList answer = files;
        co_return answer;
    }
    QStringList files;
    std::optional<QString> failure;
    FakeImportPage* closeAfter = nullptr;
};

const QString kQuestionTail = QStringLiteral(" no GPS data.\n\nPick a location for them, or save as pending?");

} // namespace

Q_DECLARE_METATYPE(QList<Picked>)

class TestCatchImport : public QObject {
    Q_OBJECT

    std::shared_ptr<TestImagePicker> pickFiles(const QStringList& files) {
        auto picker = std::make_shared<TestImagePicker>();
        picker->files = files;
        platform::services().imagePicker = picker;
        return picker;
    }

private slots:
    void texts_data() {
        QTest::addColumn<int>("catches");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QStringList>("notRead");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one") << 1 << 1 << 0 << 0 << QStringList{} << "1 catch saved";
        QTest::newRow("one of three photos") << 1 << 3 << 0 << 0 << QStringList{} << "1 catch saved (3 photos)";
        QTest::newRow("two of two") << 2 << 2 << 0 << 0 << QStringList{} << "2 catches saved";
        QTest::newRow("none") << 0 << 0 << 0 << 0 << QStringList{} << "0 catches saved";
        QTest::newRow("with pending and failed")
            << 2 << 5 << 1 << 3 << QStringList{} << "2 catches saved (5 photos), 1 pending, 3 failed";
        QTest::newRow("failed only") << 1 << 1 << 0 << 1 << QStringList{} << "1 catch saved, 1 failed";
        QTest::newRow("one photo not read") << 1 << 7 << 0 << 0 << QStringList{"bad.jpg"}
                                            << "1 catch saved (7 photos); 1 photo could not be read: bad.jpg";
        QTest::newRow("many not read")
            << 2 << 2 << 1 << 0 << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}
            << "2 catches saved, 1 pending; 5 photos could not be read: a.jpg, b.jpg, c.jpg and 2 more";
    }
    void texts() {
        QFETCH(int, catches);
        QFETCH(int, photos);
        QFETCH(int, pending);
        QFETCH(int, failed);
        QFETCH(QStringList, notRead);
        QFETCH(QString, summary);
        QCOMPARE(batchImportSummary(catches, photos, pending, failed, notRead), summary);
    }

    // The dialog's answers and the snack bars' texts, over real photos.
    void importPhotos_data() {
        QTest::addColumn<QList<Picked>>("picked");
        QTest::addColumn<int>("answer"); // -1 dismissed, 0 "Save as Pending", 1 "Pick Location"
        QTest::addColumn<bool>("pickerGivesPoint");
        QTest::addColumn<QString>("question"); // "" when no dialog is shown
        QTest::addColumn<QString>("snackBar");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("catches");
        QTest::addColumn<int>("photosInCatches");
        QTest::addColumn<int>("pending");

        QTest::newRow("one with a position")
            << QList<Picked>{{"a.jpg", kLough, 0}} << -1 << false << "" << "1 catch saved" << true << 1 << 1 << 0;
        QTest::newRow("three at one place within two minutes")
            << QList<Picked>{{"a.jpg", kLough, 0}, {"b.jpg", kLough, 1}, {"c.jpg", kLough, 2}} << -1 << false << ""
            << "1 catch saved (3 photos)" << true << 1 << 3 << 0;
        QTest::newRow("two places") << QList<Picked>{{"a.jpg", kLough, 0}, {"b.jpg", kRiver, 0}} << -1 << false << ""
                                    << "2 catches saved" << true << 2 << 2 << 0;
        QTest::newRow("two without position, saved as pending")
            << QList<Picked>{{"x.jpg", std::nullopt, 0}, {"y.jpg", std::nullopt, 1}} << 0 << false
            << "2 photos have" + kQuestionTail << "2 photos saved as pending (no GPS)" << false << 0 << 0 << 2;
        QTest::newRow("one without position") << QList<Picked>{{"x.jpg", std::nullopt, 0}} << 0 << false
                                              << "1 photo has" + kQuestionTail << "1 photo saved as pending (no GPS)"
                                              << false << 0 << 0 << 1;
        QTest::newRow("dialog dismissed") << QList<Picked>{{"x.jpg", std::nullopt, std::nullopt}} << -1 << false
                                          << "1 photo has" + kQuestionTail << "1 photo saved as pending (no GPS)"
                                          << false << 0 << 0 << 1;
        QTest::newRow("picker left without a point")
            << QList<Picked>{{"x.jpg", std::nullopt, 0}} << 1 << false << "1 photo has" + kQuestionTail
            << "1 photo saved as pending (no GPS)" << false << 0 << 0 << 1;
        QTest::newRow("a picked point for two, joining the located one")
            << QList<Picked>{{"x.jpg", std::nullopt, 0}, {"a.jpg", kLough, 2}, {"y.jpg", std::nullopt, 1}} << 1 << true
            << "2 photos have" + kQuestionTail << "1 catch saved (3 photos)" << true << 1 << 3 << 0;
        QTest::newRow("one located, one pending")
            << QList<Picked>{{"a.jpg", kLough, 0}, {"x.jpg", std::nullopt, 5}} << 0 << false
            << "1 photo has" + kQuestionTail << "1 catch saved, 1 pending" << true << 1 << 1 << 1;
        QTest::newRow("a GIF without EXIF data") << QList<Picked>{{"g.gif", std::nullopt, std::nullopt, true}} << 0
                                                 << false << "1 photo has" + kQuestionTail
                                                 << "1 photo saved as pending (no GPS)" << false << 0 << 0 << 1;
    }
    void importPhotos() {
        QFETCH(QList<Picked>, picked);
        QFETCH(int, answer);
        QFETCH(bool, pickerGivesPoint);
        QFETCH(QString, question);
        QFETCH(QString, snackBar);
        QFETCH(bool, result);
        QFETCH(int, catches);
        QFETCH(int, photosInCatches);
        QFETCH(int, pending);

        ImportFixture world;
        FakeImportPage page(world.state());
        pickFiles(writePicked(world, picked));
        if (answer >= 0) page.answers.push_back(answer == 1);
        if (pickerGivesPoint) page.pickedLocation = kLough;

        QCOMPARE(runTask(importCatchPhoto(page)), result);

        QCOMPARE(page.asked.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            const ConfirmRequest& asked = page.asked.first();
            QCOMPARE(asked.title, QStringLiteral("Photos without GPS"));
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.cancelLabel, QStringLiteral("Save as Pending"));
            QCOMPARE(asked.confirmLabel, QStringLiteral("Pick Location"));
            QCOMPARE(asked.confirmKind, QStringLiteral("filled"));
        }
        QCOMPARE(page.pickerCalls, answer == 1 ? 1 : 0);
        QCOMPARE(page.snackBarTexts(), QStringList{snackBar});
        QCOMPARE(page.snackBars.first().durationMs, std::optional<int>(kSnackBarDefaultMs));

        const QList<CatchPtr> stored = world.storedCatches();
        QCOMPARE(stored.size(), catches);
        int photos = 0;
        for (const CatchPtr& record : stored) {
            photos += record->photoCount();
            // The catch's identifier names its first photo's copy.
            QCOMPARE(QFileInfo(record->imagePaths.first()).completeBaseName(), record->id);
            QVERIFY(record->imagePaths.first().startsWith(QStringLiteral("photos/2024/05/")));
        }
        QCOMPARE(photos, photosInCatches);
        QCOMPARE(world.catches().state()->size(), catches);
        const QList<PendingPhotoPtr> pendingPhotos = world.storedPendingPhotos();
        QCOMPARE(pendingPhotos.size(), pending);
        for (const PendingPhotoPtr& photo : pendingPhotos) QVERIFY(photo->imagePath.startsWith(QStringLiteral("photos/pending/")));
        QCOMPARE(world.libraryPhotos().size(), photosInCatches + pending);

        // Every catch here is of 1 May: one trip, with its weather.
        const QList<FishingTripPtr> trips = world.storedTrips();
        QCOMPARE(trips.size(), catches > 0 ? 1 : 0);
        for (const FishingTripPtr& trip : trips) QVERIFY(trip->temperatureHighCelsius.has_value());
    }

    // One group goes wrong: its photo's copy fails (the file went away while the dialog was
    // open), and the photo is named as not read; or its catch's save fails, and the group is
    // counted as failed. The other group and the pending photo are saved either way.
    void failedGroupIsCounted_data() {
        QTest::addColumn<bool>("copyFails"); // else the save fails
        QTest::addColumn<QString>("snackBar");
        QTest::newRow("copy fails") << true << "1 catch saved, 1 pending; 1 photo could not be read: b.jpg";
        QTest::newRow("save fails") << false << "1 catch saved, 1 pending, 1 failed";
    }
    void failedGroupIsCounted() {
        QFETCH(bool, copyFails);
        QFETCH(QString, snackBar);
        ImportFixture world;
        LogCapture log;
        FakeImportPage page(world.state());
        const QStringList files = writePicked(world, {{"a.jpg", kLough, 0}, {"b.jpg", kRiver, 1}, {"x.jpg", std::nullopt, 3}});
        pickFiles(files);
        page.answers.push_back(false);
        int steps = 0;
        if (copyFails) {
            page.onConfirm = [&] { QFile::remove(files[1]); };
        } else {
            setJournalStepHookForTesting([&steps]() -> QCoro::Task<void> {
                // The pending photo, a's catch, then b's catch.
                if (++steps == 3) throw StateError(QStringLiteral("stopped"));
                co_return;
            });
        }

        const bool saved = runTask(importCatchPhoto(page));
        setJournalStepHookForTesting({});
        QVERIFY(saved);
        QCOMPARE(page.snackBarTexts(), QStringList{snackBar});
        QCOMPARE(world.storedCatches().size(), 1);
        QCOMPARE(world.storedCatches().first()->title, QStringLiteral("a"));
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        const auto failed = log.startingWith("CatchImportService", "Failed to import photo group");
        QCOMPARE(failed.size(), copyFails ? 0 : 1);
        if (!copyFails) QCOMPARE(failed[0].level, 1000);
        QCOMPARE(log.startingWith("CatchImportService", "Skipped b.jpg: ").size(), copyFails ? 1 : 0);
    }

    // Eight photos of two days, one of which cannot be imported: the seven others are saved, both
    // days get their trip and weather, and the report says what was saved and what was not. A
    // FIFO among them is never opened: the import returns. A file that is no image is not taken
    // for a photo without position.
    void onePhotoOfEightCannotBeImported_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("file cannot be read") << "unreadable";
        QTest::newRow("copy fails midway") << "too large";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("no image at all") << "text";
    }
    void onePhotoOfEightCannotBeImported() {
        QFETCH(QString, fault);
        ImportFixture world;
        QStringList files;
        // Four photos on 1 May and three on 2 May, half a minute apart: one catch a day.
        for (int i = 0; i < 7; ++i) {
            const DateTime taken = DateTime::local(2024, 5, i < 4 ? 1 : 2, 9, 0, (i < 4 ? i : i - 4) * 30);
            files.append(world.photo(QStringLiteral("p%1.jpg").arg(i), {kLough, taken}, i + 1));
        }
        const QString bad = world.sourceFile("bad.jpg");
        const QByteArray badName = QFile::encodeName(bad);
        constexpr rlim_t kLimit = 8 * 1024 * 1024;
        std::optional<FileSizeLimit> sizeLimit;
        std::optional<PermissionsEnforced> asAnAngler;
        if (fault == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(badName.constData(), 0644), 0);
        } else if (fault == QLatin1String("text")) {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a note saved under a photo's name");
        } else {
            world.photo("bad.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 0, 45)}, 50);
            if (fault == QLatin1String("unreadable")) {
                QCOMPARE(::chmod(badName.constData(), 0), 0);
                asAnAngler.emplace();
            } else {
                QFile file(bad);
                QVERIFY(file.open(QIODevice::Append));
                file.write(QByteArray(int(kLimit) * 2, '\0')); // after the image's end: still a photo
                file.close();
                QVERIFY(sizeLimit.emplace(kLimit).isSet());
            }
        }
        files.insert(2, bad);
        pickFiles(files);
        FakeImportPage page(world.state());
        const bool saved = runTask(importCatchPhoto(page));
        asAnAngler.reset();
        sizeLimit.reset();
        ::chmod(badName.constData(), 0644);

        QVERIFY(saved);
        QVERIFY(page.asked.isEmpty()); // not taken for a photo without position
        QCOMPARE(page.snackBarTexts(), QStringList{"2 catches saved (7 photos); 1 photo could not be read: bad.jpg"});
        int photos = 0;
        for (const CatchPtr& record : world.storedCatches()) photos += record->photoCount();
        QCOMPARE(photos, 7);
        QCOMPARE(world.libraryPhotos().size(), 7);
        QVERIFY(world.storedPendingPhotos().isEmpty());
        const QList<FishingTripPtr> trips = world.storedTrips();
        QCOMPARE(trips.size(), 2);
        for (const FishingTripPtr& trip : trips) QVERIFY(trip->temperatureHighCelsius.has_value());
    }

    // Picked files that are no regular file (a FIFO, a link to it, a folder) are neither opened
    // nor imported; the report names them.
    void noRegularFilePickedIsReported() {
        ImportFixture world;
        const QString fifo = world.sourceFile("pipe.jpg");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QVERIFY(QFile::link(fifo, world.sourceFile("link.jpg")));
        QVERIFY(QDir().mkpath(world.sourceFile("folder.jpg")));
        pickFiles({fifo, world.sourceFile("link.jpg"), world.sourceFile("folder.jpg")});
        FakeImportPage page(world.state());
        QVERIFY(!runTask(importCatchPhoto(page)));
        QVERIFY(page.asked.isEmpty());
        QCOMPARE(page.snackBarTexts(), QStringList{"3 photos could not be read: pipe.jpg, link.jpg, folder.jpg"});
        QVERIFY(world.libraryPhotos().isEmpty());
        QVERIFY(world.storedPendingPhotos().isEmpty());
    }

    void pickerOutcomes_data() {
        QTest::addColumn<QString>("failure"); // "" for a cancelled picker
        QTest::newRow("cancelled") << "";
        QTest::newRow("failed") << "the portal is not running";
    }
    void pickerOutcomes() {
        QFETCH(QString, failure);
        ImportFixture world;
        LogCapture log;
        FakeImportPage page(world.state());
        auto picker = pickFiles({});
        if (!failure.isEmpty()) picker->failure = failure;

        QVERIFY(!runTask(importCatchPhoto(page)));
        QVERIFY(page.asked.isEmpty());
        QVERIFY(world.libraryPhotos().isEmpty());
        if (failure.isEmpty()) {
            QVERIFY(page.snackBars.isEmpty());
            QVERIFY(log.entries("CatchImportService").isEmpty());
        } else {
            QCOMPARE(page.snackBarTexts(), QStringList{"Could not open picker: " + failure});
            QCOMPARE(page.snackBars.first().durationMs, std::optional<int>(5000));
            QCOMPARE(log.count("CatchImportService", "Could not open picker"), 1);
        }
    }

    // The page closed while the EXIF data were read: nothing is imported, nothing shown.
    void pageClosedBeforeTheDialog() {
        ImportFixture world;
        FakeImportPage page(world.state());
        auto picker = pickFiles(writePicked(world, {{"a.jpg", kLough, 0}, {"x.jpg", std::nullopt, 1}}));
        picker->closeAfter = &page;
        QVERIFY(!runTask(importCatchPhoto(page)));
        QVERIFY(page.asked.isEmpty());
        QVERIFY(page.snackBars.isEmpty());
        QVERIFY(world.libraryPhotos().isEmpty());
        QVERIFY(world.storedCatches().isEmpty());
    }

    // The page closed while the dialog was open: the pending photo fails on the holder read (its
    // copy is never made here), and the batch fails at its start, before any located copy.
    void pageClosedDuringTheDialog() {
        ImportFixture world;
        LogCapture log;
        FakeImportPage page(world.state());
        pickFiles(writePicked(world, {{"a.jpg", kLough, 0}, {"x.jpg", std::nullopt, 1}}));
        page.onConfirm = [&] { page.shown = false; };
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(importCatchPhoto(page)));
        QCOMPARE(log.startingWith("CatchImportService", "Failed to save pending photo: ").size(), 1);
        QVERIFY(page.snackBars.isEmpty());
        QVERIFY(world.libraryPhotos().isEmpty());
        QVERIFY(world.storedCatches().isEmpty());
        QVERIFY(world.storedPendingPhotos().isEmpty());
    }

    // A library whose disk cannot be written is no picked photo's fault: the import ends with an
    // error naming the library and the reason (which the shell shows after "Import failed: "),
    // instead of reporting every photo as unreadable. (Needs a small disk, so root.)
    void aLibraryThatCannotBeWrittenEndsTheImport_data() {
        QTest::addColumn<bool>("withoutPosition"); // the photos become pending photos
        QTest::newRow("located photos") << false;
        QTest::newRow("pending photos") << true;
    }
    void aLibraryThatCannotBeWrittenEndsTheImport() {
        QFETCH(bool, withoutPosition);
        ImportFixture world;
        world.library.ensureAppFolder();
        SmallDisk disk(world.library.appPath("photos"), "size=64k");
        if (!disk.mounted()) QSKIP("a small disk cannot be mounted here");
        QVERIFY(disk.makeReadOnly());
        const std::optional<GeoPoint> at = withoutPosition ? std::nullopt : std::optional(kLough);
        pickFiles(writePicked(world, {{"a.jpg", at, 0}, {"b.jpg", withoutPosition ? std::nullopt : std::optional(kRiver), 1}}));
        FakeImportPage page(world.state());
        page.answers.push_back(false);
        QString failure;
        try {
            runTask(importCatchPhoto(page));
        } catch (const LibraryWriteError& error) {
            failure = error.text();
        }
        QCOMPARE(failure, QStringLiteral("Could not write to the library \"") + QFileInfo(world.library.root()).fileName() +
                              QStringLiteral("\": the disk is read-only"));
        QVERIFY(page.snackBarTexts().isEmpty());
        QVERIFY(world.storedCatches().isEmpty());
        QVERIFY(world.storedPendingPhotos().isEmpty());
    }

    // A day the journal refuses (after today) reaches the caller once the catches are saved; no
    // snack bar is shown.
    void refusedTripReachesTheCaller() {
        ImportFixture world;
        Clock::setNowForTesting([] { return DateTime::local(2024, 4, 20, 12); });
        FakeImportPage page(world.state());
        pickFiles(writePicked(world, {{"a.jpg", kLough, 0}}));
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(importCatchPhoto(page)));
        QCOMPARE(world.storedCatches().size(), 1);
        QVERIFY(world.storedTrips().isEmpty());
        QVERIFY(page.snackBars.isEmpty());
    }

    // Photos imported before (by this import or by the folder sync) are recognised by their
    // content: a second import adds and copies nothing.
    void importedBeforeAddsNothing() {
        ImportFixture world;
        const QStringList files = writePicked(world, {{"a.jpg", kLough, 0}, {"b.jpg", kLough, 1}, {"x.jpg", std::nullopt, 5}});
        QCoro::AsyncGenerator<SyncProgress> first =
            RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), &world.trips());
        auto drainAll = [](QCoro::AsyncGenerator<SyncProgress> stream) -> QCoro::Task<void> {
            auto it = co_await stream.begin();
            while (it != stream.end()) co_await ++it;
        };
        runTask(drainAll(std::move(first)));
        const QStringList copies = world.libraryPhotos();
        QCOMPARE(copies.size(), 3);

        for (int round = 0; round < 2; ++round) {
            LogCapture log;
            FakeImportPage page(world.state());
            pickFiles(files);
            page.answers.push_back(false);
            QVERIFY(!runTask(importCatchPhoto(page)));
            QCOMPARE(page.snackBarTexts(), QStringList{"0 catches saved"});
            QCOMPARE(log.count("CatchImportService", "Skipping already imported: x.jpg"), 1);
            QCOMPARE(log.count("CatchImportService", "Skipping already imported group"), 1);
            QCOMPARE(world.libraryPhotos(), copies);
            QCOMPARE(world.storedCatches().size(), 1);
            QCOMPARE(world.storedPendingPhotos().size(), 1);
        }
    }

    // Removing catches keeps their copies for the Undo; picking the same photos again brings the
    // catches back on those very copies instead of writing second ones beside them.
    void aReimportReusesTheCopiesOfRemovedCatches() {
        ImportFixture world;
        const QStringList files = writePicked(world, {{"a.jpg", kLough, 0}, {"b.jpg", kRiver, 30}});
        {
            FakeImportPage page(world.state());
            pickFiles(files);
            QVERIFY(runTask(importCatchPhoto(page)));
        }
        const QStringList copies = world.libraryPhotos();
        QCOMPARE(copies.size(), 2);
        runTask(world.catches().loadCatches());
        for (const CatchPtr& record : world.storedCatches()) runTask(world.catches().removeCatch(record->id));
        QVERIFY(world.storedCatches().isEmpty());
        QCOMPARE(world.libraryPhotos(), copies); // kept for the Undo

        FakeImportPage page(world.state());
        pickFiles(files);
        QVERIFY(runTask(importCatchPhoto(page)));
        QCOMPARE(page.snackBarTexts(), QStringList{"2 catches saved"});
        QStringList recorded;
        for (const CatchPtr& record : world.storedCatches()) recorded.append(record->imagePaths);
        recorded.sort();
        QCOMPARE(recorded, copies);
        QCOMPARE(world.libraryPhotos(), copies);
    }

    // A library fed only by Pick Photos holds one file per photo: the same photo picked under
    // two names is copied once and in its catch (or pending) once, and the copies of Clear All
    // Data and of catches deleted in an earlier run go at the next import.
    void oneFilePerPhotoWithPickPhotosOnly_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("files");
        QTest::newRow("one photo under two names") << "" << QStringList{"a.jpg", "a (1).jpg", "b.jpg"} << "1 catch saved (2 photos)" << 2;
        QTest::newRow("a pending photo under two names") << "" << QStringList{"x.jpg", "x (1).jpg"} << "1 photo saved as pending (no GPS)" << 1;
        QTest::newRow("clear all data, restart, one picked") << "clear" << QStringList{"c.jpg"} << "1 catch saved" << 1;
        QTest::newRow("catches deleted, restart, one picked") << "delete" << QStringList{"c.jpg"} << "1 catch saved" << 2;
    }
    void oneFilePerPhotoWithPickPhotosOnly() {
        QFETCH(QString, before);
        QFETCH(QStringList, picked);
        QFETCH(QString, snack);
        QFETCH(int, files);
        ImportFixture world;
        const QStringList sources = writePicked(world, {{"a.jpg", kLough, 0}, {"b.jpg", kLough, 1}, {"x.jpg", std::nullopt, 5},
                                                        {"c.jpg", kRiver, 30}});
        QVERIFY(QFile::copy(sources[0], world.sourceFile("a (1).jpg")));
        QVERIFY(QFile::copy(sources[2], world.sourceFile("x (1).jpg")));
        if (!before.isEmpty()) {
            FakeImportPage page(world.state());
            pickFiles(sources.mid(0, 3));
            page.answers.push_back(false);
            QVERIFY(runTask(importCatchPhoto(page)));
            QCOMPARE(world.libraryPhotos().size(), 3);
            runTask(world.catches().loadCatches());
            if (before == QLatin1String("clear")) runTask(DatabaseService::instance().clearAll());
            else for (const CatchPtr& record : world.storedCatches()) runTask(world.catches().removeCatch(record->id));
            QCOMPARE(world.libraryPhotos().size(), 3); // nothing removed at once
            world.restart();
        }
        QStringList pickedFiles;
        for (const QString& name : picked) pickedFiles.append(world.sourceFile(name));
        FakeImportPage page(world.state());
        pickFiles(pickedFiles);
        page.answers.push_back(false);
        runTask(importCatchPhoto(page));
        QCOMPARE(page.snackBarTexts(), QStringList{snack});
        QCOMPARE(world.libraryPhotos().size(), files);
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
        QCOMPARE(world.holdingFaults(), QStringList());
    }

    // A new photo picked with photos imported before joins their catch (in capture order); the
    // snack bar counts that catch as saved.
    void newPhotoJoinsTheCatchOfItsGroup() {
        ImportFixture world;
        const QStringList firstFiles = writePicked(world, {{"a.jpg", kLough, 1}, {"b.jpg", kLough, 2}});
        {
            FakeImportPage page(world.state());
            pickFiles(firstFiles);
            QVERIFY(runTask(importCatchPhoto(page)));
        }
        const CatchPtr before = world.storedCatches().first();
        const QString c = world.photo("c.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 0)}, 9);

        FakeImportPage page(world.state());
        pickFiles(firstFiles + QStringList{c});
        QVERIFY(runTask(importCatchPhoto(page)));
        QCOMPARE(page.snackBarTexts(), QStringList{"1 catch saved"});
        const QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 1);
        QCOMPARE(catches.first()->id, before->id);
        QCOMPARE(catches.first()->imagePaths.size(), 3);
        QCOMPARE(catches.first()->imagePaths.mid(1), before->imagePaths); // c was taken first
        QCOMPARE(world.libraryPhotos().size(), 3);
        QCOMPARE(world.storedTrips().size(), 1);
    }

    // A photo known as a pending photo is dropped from its group; the group's new photo, which no
    // catch holds company with, makes a catch of its own.
    void newPhotoBesideAPendingOneMakesItsOwnCatch() {
        ImportFixture world;
        const QStringList pendingFile = writePicked(world, {{"x.jpg", std::nullopt, 1}});
        {
            FakeImportPage page(world.state());
            pickFiles(pendingFile);
            page.answers.push_back(false);
            QVERIFY(!runTask(importCatchPhoto(page)));
        }
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        const QString y = world.photo("y.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 2)}, 7);

        FakeImportPage page(world.state());
        pickFiles(pendingFile + QStringList{y});
        page.answers.push_back(true);
        page.pickedLocation = kLough;
        QVERIFY(runTask(importCatchPhoto(page)));
        QCOMPARE(page.snackBarTexts(), QStringList{"1 catch saved"});
        const QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 1);
        QCOMPARE(catches.first()->imagePaths.size(), 1);
        QCOMPARE(catches.first()->title, QStringLiteral("y"));
        QCOMPARE(QFileInfo(catches.first()->imagePath()).completeBaseName(), catches.first()->id);
        QCOMPARE(world.libraryPhotos().size(), 2);
    }

    // "Import Folder": the picked folder's sync starts with the application's holders; a
    // cancelled picker starts nothing.
    void importFolder_data() {
        QTest::addColumn<bool>("picked");
        QTest::newRow("folder picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void importFolder() {
        QFETCH(bool, picked);
        ImportFixture world;
        writePicked(world, {{"a.jpg", kLough, 0}, {"x.jpg", std::nullopt, 5}});
        if (picked) world.platform.folderPicker->answers.push_back(world.sourceFolder());
        FakeImportPage page(world.state());
        runTask(importCatchFolder(page));
        QCOMPARE(world.platform.folderPicker->titles, QStringList{QString()});
        if (!picked) {
            QVERIFY(world.state().read(syncProvider).status == SyncStatus::idle);
            return;
        }
        QVERIFY(world.state().read(syncProvider).status != SyncStatus::idle);
        QTRY_VERIFY(world.state().read(syncProvider).status == SyncStatus::done);
        QCOMPARE(world.storedCatches().size(), 1);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        QCOMPARE(world.storedTrips().size(), 1);
        QCOMPARE(world.pendingPhotos().state()->size(), 1);
    }
};

QTEST_MAIN(TestCatchImport)
#include "test_catch_import.moc"
