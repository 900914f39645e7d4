// The folder sync over real photos with EXIF, a real journal in a temporary library and the
// stand-in's weather route; the listing and title rules; the content test for photos imported
// before.

#include "core/files/strict_files.h"
#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "services/database_service.h"
#include "services/imported_photo_index.h"
#include "services/photo_library_service.h"
#include "support/file_size_limit.h"
#include "support/import_fixture.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/run_task.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

QCoro::Task<QList<SyncProgress>> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    QList<SyncProgress> records;
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        records.append(*it);
        co_await ++it;
    }
    co_return records;
}

QList<SyncProgress> runSync(ImportFixture& world, const QString& folder, bool withPending = true, bool withTrips = true) {
    return runTask(drain(RawSyncService::sync(world.catches(), folder, withPending ? &world.pendingPhotos() : nullptr,
                                              withTrips ? &world.trips() : nullptr)));
}

// The records of a whole run over these files: one before each file in listing order, then
// those of the copies; photos done never go back, the bar is full only in the last record,
// (N, N, "").
void checkRecords(const QList<SyncProgress>& records, const QString& folder) {
    const QStringList files = RawSyncService::_listImageFiles(folder);
    const int total = int(files.size());
    QVERIFY(records.size() > total);
    for (int i = 0; i < total; ++i) QCOMPARE(records[i].currentFile, shownFileName(QFileInfo(files[i]).fileName()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].total, total);
        if (i > 0) QVERIFY(records[i].processed >= records[i - 1].processed);
        if (i + 1 < records.size()) QVERIFY2(records[i].processed < total, "full before the end");
    }
    QCOMPARE(records.last(), (SyncProgress{total, total, QString(), records.last().skipped, records.last().skippedNames}));
    QCOMPARE(records.last().skippedNames.size(), records.last().skipped);
}

// Renames a file to raw bytes: a name that is no valid UTF-8.
bool renameToBytes(const QString& from, const QByteArray& folder, const QByteArray& name) {
    return ::rename(QFile::encodeName(from).constData(), (folder + '/' + name).constData()) == 0;
}

const GeoPoint kLough{53.25, -6.5};
const GeoPoint kRiver{53.5, -7.25};

bool hasWeather(const FishingTrip& trip) { return trip.temperatureHighCelsius.has_value() && trip.weatherCode.has_value(); }

} // namespace

namespace QTest {
template <>
char* toString(const SyncProgress& p) {
    return qstrdup(QStringLiteral("(%1, %2, \"%3\", skipped %4: %5)")
                       .arg(p.total)
                       .arg(p.processed)
                       .arg(p.currentFile)
                       .arg(p.skipped)
                       .arg(p.skippedNames.join(", "))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestRawSyncService : public QObject {
    Q_OBJECT

private slots:
    void titleFromFilename_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("camera form") << "20240315_143022.jpg" << "Catch 2024-03-15 14:30";
        QTest::newRow("camera form with suffix") << "20240315_143022_HDR.jpg" << "Catch 2024-03-15 14:30";
        QTest::newRow("camera form without extension") << "20240315_143022" << "Catch 2024-03-15 14:30";
        QTest::newRow("underscores become blanks") << "IMG_1234.JPG" << "IMG 1234";
        QTest::newRow("pattern only at the start") << "PXL_20240315_143022.jpg" << "PXL 20240315 143022";
        QTest::newRow("only the last dot goes") << "river.bank_pike.jpeg" << "river.bank pike";
        QTest::newRow("too few time digits") << "20240315_1430.jpg" << "20240315 1430";
        QTest::newRow("no extension") << "my_fish" << "my fish";
        QTest::newRow("non-ASCII digits do not match")
            << QString::fromUtf8("٢٠٢٤٠٣١٥_١٤٣٠٢٢.jpg") << QString::fromUtf8("٢٠٢٤٠٣١٥ ١٤٣٠٢٢");
    }
    void titleFromFilename() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(RawSyncService::titleFromFilename(name), title);
    }

    void listing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("extension in any case, others ignored")
            << QStringList{"a.JPG", "b.jpeg", "c.png", "d.heic", "e.txt", "f.PnG"}
            << QStringList{"a.JPG", "b.jpeg", "c.png", "f.PnG"};
        QTest::newRow("last dot decides") << QStringList{"x.jpg.txt", "y.txt.jpg", "jpg", ".png"}
                                          << QStringList{"y.txt.jpg", ".png"};
        QTest::newRow("sub-folder not entered") << QStringList{"top.jpg", "sub/inner.jpg", "sub/deeper/x.png"}
                                                << QStringList{"top.jpg"};
        QTest::newRow("no image files") << QStringList{"notes.txt"} << QStringList{};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }
    void listing() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name : files) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QStringList names;
        for (const QString& path : RawSyncService::_listImageFiles(dir.path())) {
            QVERIFY(QFileInfo(path).isAbsolute());
            names.append(QFileInfo(path).fileName());
        }
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }

    void listingFollowsLinksToFilesOnly() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QFile target(elsewhere.filePath("real.jpg"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("x");
        target.close();
        QDir().mkpath(elsewhere.filePath("folder.jpg"));
        QVERIFY(QFile::link(target.fileName(), dir.filePath("linked.jpg")));
        QVERIFY(QFile::link(elsewhere.filePath("folder.jpg"), dir.filePath("dirlink.jpg")));
        QVERIFY(QFile::link(elsewhere.filePath("gone.jpg"), dir.filePath("broken.jpg")));
        QDir().mkpath(dir.filePath("looks.jpg")); // a folder with an image name
        // A FIFO behind an image name, and a link to one: opening either would wait for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.jpg")).constData(), 0644), 0);
        QVERIFY(QFile::link(dir.filePath("pipe.jpg"), dir.filePath("pipelink.jpg")));
        const QStringList found = RawSyncService::_listImageFiles(dir.path());
        QCOMPARE(found.size(), 1);
        QCOMPARE(QFileInfo(found.first()).fileName(), QStringLiteral("linked.jpg"));
    }

    void missingFolderListsNothing() {
        QTemporaryDir dir;
        QVERIFY(RawSyncService::_listImageFiles(dir.filePath("missing")).isEmpty());
    }

    // Two photos a minute apart at one place make one catch; a third, two days later elsewhere,
    // another. Catches first, then one trip per day at its first catch, then their weather.
    void threePhotosTwoDays() {
        ImportFixture world;
        LogCapture log;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 0, 0)}, 1);
        world.photo("b.JPEG", {kLough, DateTime::local(2024, 5, 1, 9, 1, 0)}, 2);
        world.photo("c.png", {kRiver, DateTime::local(2024, 5, 3, 15, 0, 0)}, 3);

        const QList<SyncProgress> records = runSync(world, world.sourceFolder());
        checkRecords(records, world.sourceFolder());
        if (QTest::currentTestFailed()) return;

        const QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 2);
        const CatchPtr lough = catches[0]->title == QLatin1String("a") ? catches[0] : catches[1];
        const CatchPtr river = lough == catches[0] ? catches[1] : catches[0];
        QCOMPARE(lough->title, QStringLiteral("a"));
        QVERIFY(lough->date == DateTime::local(2024, 5, 1, 9));
        QCOMPARE(lough->latitude, 53.25);
        QCOMPARE(lough->longitude, -6.5);
        QCOMPARE(lough->imagePaths.size(), 2);
        QCOMPARE(river->title, QStringLiteral("c"));
        QCOMPARE(river->imagePaths.size(), 1);
        QVERIFY(river->imagePaths[0].startsWith(QStringLiteral("photos/2024/05/")));
        QVERIFY(river->imagePaths[0].endsWith(QStringLiteral(".png")));
        QCOMPARE(world.catches().state()->size(), 2);

        QStringList copies = lough->imagePaths + river->imagePaths;
        copies.sort();
        QCOMPARE(world.libraryPhotos(), copies);
        for (const QString& path : copies) {
            QVERIFY(path.startsWith(QStringLiteral("photos/2024/05/")));
            QCOMPARE(QFileInfo(path).completeBaseName().size(), 36); // a UUID of its own
        }

        const QList<FishingTripPtr> trips = world.storedTrips();
        QCOMPARE(trips.size(), 2);
        for (const FishingTripPtr& trip : trips) {
            const bool first = trip->date == DateTime::local(2024, 5, 1);
            QVERIFY(first || trip->date == DateTime::local(2024, 5, 3));
            QCOMPARE(trip->latitude, first ? 53.25 : 53.5);
            QVERIFY(hasWeather(*trip));
        }
        QCOMPARE(world.server.requestCount("/api/weather"), 2);

        QVERIFY(log.contains("RawSyncService", "Found 3 image files"));
        QVERIFY(log.contains("RawSyncService", "Already imported: 0 paths"));
        QVERIFY(log.contains("RawSyncService", "GPS found in a.jpg: 53.25,-6.5 (group of 2)"));
        QVERIFY(log.contains("RawSyncService", "Created trip for 2024-05-01 00:00:00.000"));
        QCOMPARE(log.startingWith("RawSyncService", "Trip/weather phase: 2 trips in ").size(), 1);
        const auto finished = log.startingWith("RawSyncService", "Sync finished in ");
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished[0].message.endsWith(QString::fromUtf8("ms \u2014 2 catches, 1 skipped/pending")));
    }

    void nothingToSync_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing folder") << QStringList{} << true;
        QTest::newRow("empty folder") << QStringList{} << false;
        QTest::newRow("no image files") << QStringList{"notes.txt", "clip.heic", "sub/inner.jpg"} << false;
    }
    void nothingToSync() {
        QFETCH(QStringList, files);
        QFETCH(bool, missing);
        ImportFixture world;
        LogCapture log;
        for (const QString& name : files) {
            QDir().mkpath(QFileInfo(world.sourceFile(name)).absolutePath());
            QFile file(world.sourceFile(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        const QString folder = missing ? world.sourceFile("gone") : world.sourceFolder();
        QCOMPARE(runSync(world, folder), QList<SyncProgress>{});
        QVERIFY(log.startingWith("RawSyncService", "Found ").isEmpty());
        QVERIFY(world.libraryPhotos().isEmpty());
    }

    // A photo without a position becomes a pending photo only when a pending-photo holder is
    // given, and the run goes on.
    void photoWithoutPosition_data() {
        QTest::addColumn<bool>("withPending");
        QTest::newRow("time only, pending holder") << true;
        QTest::newRow("time only, no pending holder") << false;
    }
    void photoWithoutPosition() {
        QFETCH(bool, withPending);
        ImportFixture world;
        LogCapture log;
        const DateTime taken = DateTime::local(2024, 5, 2, 7, 30);
        world.photo("x.jpg", {std::nullopt, taken});
        world.photo("y.jpg", {kLough, DateTime::local(2024, 5, 2, 8)}, 5);

        const QList<SyncProgress> records = runSync(world, world.sourceFolder(), withPending);
        checkRecords(records, world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(records.last().skipped, 0);
        QCOMPARE(world.storedCatches().size(), 1);
        const QList<PendingPhotoPtr> pending = world.storedPendingPhotos();
        QCOMPARE(pending.size(), withPending ? 1 : 0);
        QCOMPARE(world.libraryPhotos().size(), withPending ? 2 : 1);
        if (withPending) {
            QVERIFY(pending[0]->imagePath.startsWith(QStringLiteral("photos/pending/")));
            QCOMPARE(pending[0]->imagePath, QStringLiteral("photos/pending/") + pending[0]->id + QStringLiteral(".jpg"));
            QVERIFY(world.library.exists(QStringLiteral("Tarnwick/") + pending[0]->imagePath));
            QVERIFY(pending[0]->date.has_value() && *pending[0]->date == taken);
            QCOMPARE(world.pendingPhotos().state()->size(), 1);
            QVERIFY(log.contains("RawSyncService", "No GPS in x.jpg, saving as pending"));
        }
        QVERIFY(log.startingWith("RawSyncService", "Could not read EXIF data of x.jpg").isEmpty());
    }

    // A file with a photo's name that does not decode as a JPEG or PNG (text, a BMP) is skipped,
    // counted and named like a photo that cannot be read: no pending photo with an unknown date.
    // A PNG behind a .jpg name, and a damaged JPEG whose header still decodes, import as photos.
    void aFileThatIsNoPhotoIsSkipped_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("withPending");
        QTest::addColumn<bool>("imported");
        QTest::newRow("text, pending holder") << "text" << true << false;
        QTest::newRow("text, no pending holder") << "text" << false << false;
        QTest::newRow("BMP") << "bmp" << true << false;
        QTest::newRow("PNG behind a .jpg name") << "png" << true << true;
        QTest::newRow("damaged JPEG") << "damaged" << true << true;
    }
    void aFileThatIsNoPhotoIsSkipped() {
        QFETCH(QString, content);
        QFETCH(bool, withPending);
        QFETCH(bool, imported);
        ImportFixture world;
        LogCapture log;
        const QString x = world.sourceFile("x.jpg");
        if (content == QLatin1String("text")) {
            QFile file(x);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a photo at all");
        } else if (content == QLatin1String("damaged")) {
            world.photo("x.jpg", {kRiver, DateTime::local(2024, 5, 3, 8)}, 9);
            QFile file(x);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype scan = bytes.lastIndexOf("\xFF\xDA"); // the photo's own scan, after any thumbnail's
            QVERIFY(scan > 0);
            // Scrambled picture data: the header (and the EXIF before it) and the end marker intact.
            for (qsizetype i = scan + 16; i < bytes.size() - 2; i += 3) bytes[i] = char(0x5A);
            QVERIFY(file.seek(0));
            file.write(bytes);
            QVERIFY(file.resize(bytes.size()));
        } else {
            // exiv2 writes no EXIF into a BMP: that one goes without.
            const PhotoExif exif = content == QLatin1String("bmp") ? PhotoExif{} : PhotoExif{kRiver, DateTime::local(2024, 5, 3, 8)};
            const QString other = world.photo(QStringLiteral("x.") + content, exif, 9);
            QVERIFY(QFile::rename(other, x));
        }
        world.photo("y.jpg", {kLough, DateTime::local(2024, 5, 2, 8)}, 5);

        const QList<SyncProgress> records = runSync(world, world.sourceFolder(), withPending);
        checkRecords(records, world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(records.last().skipped, imported ? 0 : 1);
        QCOMPARE(world.storedCatches().size(), imported ? 2 : 1);
        QVERIFY(world.storedPendingPhotos().isEmpty());
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
        const auto skipped = log.startingWith("RawSyncService", "Skipped x.jpg: it could not be read");
        QCOMPARE(skipped.size(), imported ? 0 : 1);
        if (!imported) {
            QCOMPARE(skipped[0].level, 900);
            QVERIFY(skipped[0].error && skipped[0].error->contains(QStringLiteral("not a JPEG or PNG image")));
        }
    }

    // A file that only starts like a photo (a signature, a photo cut short) is no photo, and an
    // entry with a photo's name that is no file at all cannot be read: each is skipped, counted
    // and named like any photo that cannot be read, never made a pending photo or dropped
    // unsaid. A whole photo with data after its end (a motion photo's video) is still a photo.
    void somethingThatIsNoWholePhotoIsSkippedCountedAndNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("imported");
        QTest::newRow("two bytes FF D8") << "FFD8" << false;
        QTest::newRow("the first 3 bytes of a JPEG") << "head3" << false;
        QTest::newRow("the first 100 bytes of a JPEG") << "head100" << false;
        QTest::newRow("half a JPEG without its end") << "half" << false;
        QTest::newRow("a JPEG signature and random bytes") << "random" << false;
        QTest::newRow("a PNG cut to 20 bytes") << "png20" << false;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a link that leads nowhere") << "dangling" << false;
        QTest::newRow("a whole JPEG with data after its end") << "trailer" << true;
    }
    void somethingThatIsNoWholePhotoIsSkippedCountedAndNamed() {
        QFETCH(QString, kind);
        QFETCH(bool, imported);
        ImportFixture world;
        QTemporaryDir made;
        // A photo of some size, so that half of it is half of its picture data.
        QImage picture(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        }
        const QString jpeg = writeExifImage(made.filePath("whole.jpg"), picture, {kRiver, DateTime::local(2024, 5, 3, 8)});
        const QString png = writeExifImage(made.filePath("whole.png"), picture, {kRiver, DateTime::local(2024, 5, 3, 8)});
        const auto bytesOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray photo = bytesOf(jpeg);
        QVERIFY(photo.size() > 1000);
        const QString bad = world.sourceFile("bad.jpg");
        const auto write = [&bad](const QByteArray& bytes) {
            QFile file(bad);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        if (kind == QLatin1String("FFD8")) QVERIFY(write("\xFF\xD8"));
        else if (kind == QLatin1String("head3")) QVERIFY(write(photo.left(3)));
        else if (kind == QLatin1String("head100")) QVERIFY(write(photo.left(100)));
        else if (kind == QLatin1String("half")) QVERIFY(write(photo.left(photo.size() / 2)));
        else if (kind == QLatin1String("png20")) QVERIFY(write(bytesOf(png).left(20)));
        else if (kind == QLatin1String("trailer")) QVERIFY(write(photo + QByteArray(3000, '\x5A') + "ftypmp42"));
        else if (kind == QLatin1String("random")) {
            QByteArray bytes("\xFF\xD8\xFF\xE0");
            quint32 state = 12345;
            for (int i = 0; i < 8192; ++i) bytes.append(char((state = state * 1103515245u + 12345u) >> 24));
            QVERIFY(write(bytes));
        } else if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0644), 0);
        else if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(bad));
        else QVERIFY(QFile::link(made.filePath("gone.jpg"), bad));
        world.photo("y.jpg", {kLough, DateTime::local(2024, 5, 2, 8)}, 5);
        LogCapture log;

        const QList<SyncProgress> records = runSync(world, world.sourceFolder());
        QCOMPARE(records.last().total, 2);
        QCOMPARE(records.last().skipped, imported ? 0 : 1);
        QCOMPARE(world.storedCatches().size(), imported ? 2 : 1);
        QVERIFY(world.storedPendingPhotos().isEmpty());
        QCOMPARE(world.libraryPhotos(), world.recordedPaths());
        const auto skipped = log.startingWith("RawSyncService", "Skipped bad.jpg: it could not be read");
        QCOMPARE(skipped.size(), imported ? 0 : 1);
        if (!imported) QCOMPARE(skipped[0].level, 900);
    }

    // A library that cannot be written (its disk full or read-only, the library folder gone with
    // its drive) is no photo's fault: the run ends at once with an error that names the library
    // and the reason, records nothing it could not copy and leaves no copy behind. (The disks are
    // small tmpfs mounts, which need root; without them those rows are skipped.)
    void aLibraryThatCannotBeWrittenEndsTheRun_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "full" << "the disk is full";
        QTest::newRow("disk read-only") << "read-only" << "the disk is read-only";
        QTest::newRow("library folder gone") << "gone" << "the folder is not there any more (is its drive connected?)";
        QTest::newRow("photo folder not writable") << "not writable" << "its photo folder is not writable";
    }
    void aLibraryThatCannotBeWrittenEndsTheRun() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        ImportFixture world;
        for (int i = 0; i < 4; ++i) {
            world.photo(QStringLiteral("p%1.jpg").arg(i), {GeoPoint{53.0 + i, -6.0}, DateTime::local(2024, 5, 1 + i, 9)}, i);
        }
        world.photo("nogps.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 7)}, 9);
        world.library.ensureAppFolder();
        std::optional<SmallDisk> disk;
        std::optional<PermissionsEnforced> asAnAngler;
        const QString photos = world.library.appPath("photos");
        const QString away = world.library.root() + QStringLiteral("-away");
        if (fault == QLatin1String("gone")) {
            QVERIFY(QFile::rename(world.library.root(), away));
        } else if (fault == QLatin1String("not writable")) {
            QVERIFY(QDir().mkpath(photos));
            QVERIFY(QFile::setPermissions(photos, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            asAnAngler.emplace();
        } else {
            disk.emplace(world.library.appPath("photos"), "size=64k");
            if (!disk->mounted()) QSKIP("a small disk cannot be mounted here");
            if (fault == QLatin1String("full")) disk->fill();
            else QVERIFY(disk->makeReadOnly());
        }
        LogCapture log;
        QList<SyncProgress> records;
        std::optional<QString> failure;
        try {
            records = runTask(drain(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(),
                                                         &world.trips())));
        } catch (const LibraryWriteError& error) {
            failure = error.text();
        }
        if (fault == QLatin1String("gone")) {
            QVERIFY2(!QFileInfo::exists(world.library.root()), "no new empty folder stands in for the library");
            QVERIFY(QFile::rename(away, world.library.root()));
        }
        asAnAngler.reset();
        if (fault == QLatin1String("not writable")) {
            QVERIFY(QFile::setPermissions(photos, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        disk.reset();
        QVERIFY(records.isEmpty()); // ended by the error, not run through to its last record
        QCOMPARE(failure, std::optional<QString>(QStringLiteral("Could not write to the library \"") +
                                                 QFileInfo(world.library.root()).fileName() + QStringLiteral("\": ") + reason));
        QVERIFY(log.startingWith("RawSyncService", "Skipped ").isEmpty());
        QVERIFY(world.storedCatches().isEmpty());
        QVERIFY(world.storedPendingPhotos().isEmpty());
        QCOMPARE(world.libraryPhotos(), QStringList{});
    }

    // Photos whose names are not valid UTF-8 (Latin-1 names of older cameras) are listed, read
    // through their names' own bytes and imported like any other, their library copies named by
    // UUIDs; a second run adds none of them again.
    void photosWithLatin1NamesImportOnce() {
        ImportFixture world;
        const QByteArray folder = QFile::encodeName(world.sourceFolder());
        for (int i = 1; i <= 5; ++i) {
            const bool located = i <= 3;
            const QString made = world.photo(QStringLiteral("made%1.jpg").arg(i),
                                             {located ? std::optional(GeoPoint{52.0 + i, -8.0}) : std::nullopt,
                                              DateTime::local(2024, 4, i, 10)},
                                             i);
            QVERIFY(renameToBytes(made, folder, "Caf\xe9_" + QByteArray::number(i) + ".jpg"));
        }
        world.photo("plain.jpg", {kLough, DateTime::local(2024, 4, 20, 10)}, 20);
        QCOMPARE(RawSyncService::_listImageFiles(world.sourceFolder()).size(), 6);

        LogCapture log;
        const QList<SyncProgress> records = runSync(world, world.sourceFolder());
        checkRecords(records, world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(records.last().skipped, 0);
        QStringList titles;
        for (const CatchPtr& record : world.storedCatches()) titles.append(record->title);
        titles.sort();
        QCOMPARE(titles, (QStringList{QString::fromUtf8("Café 1"), QString::fromUtf8("Café 2"), QString::fromUtf8("Café 3"),
                                      QStringLiteral("plain")}));
        QCOMPARE(world.storedPendingPhotos().size(), 2);
        const QStringList copies = world.libraryPhotos();
        QCOMPARE(copies, world.recordedPaths());
        QCOMPARE(copies.size(), 6);
        for (const QString& copy : copies) QCOMPARE(QFileInfo(copy).completeBaseName().size(), 36);
        QVERIFY(log.contains("RawSyncService", QString::fromUtf8("No GPS in Café_4.jpg, saving as pending")));

        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedCatches().size(), 4);
        QCOMPARE(world.storedPendingPhotos().size(), 2);
        QCOMPARE(world.libraryPhotos(), copies);
    }

    // Removing catches keeps their copies for the Undo; importing the folder again brings the
    // catches back on those very copies instead of second ones. A removal that no Undo of this
    // program can bring back any more (noted by an earlier run of the program) loses its copies
    // at the next sync, except those a record names again.
    void removedCatchesKeepTheirCopiesUntilNoUndoCanBringThemBack() {
        ImportFixture world;
        for (int day = 1; day <= 4; ++day) {
            world.photo(QStringLiteral("d%1.jpg").arg(day), {GeoPoint{52.0 + day, -7.0}, DateTime::local(2024, 4, day, 10)}, day);
        }
        runSync(world, world.sourceFolder());
        const QStringList copies = world.libraryPhotos();
        QCOMPARE(copies.size(), 4);
        runTask(world.catches().loadCatches());
        const QList<CatchPtr> before = world.storedCatches();
        runTask(world.catches().removeCatch(before[0]->id));
        runTask(world.catches().removeCatch(before[1]->id));
        QCOMPARE(world.libraryPhotos(), copies); // kept for the Undo

        LogCapture log;
        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedCatches().size(), 4);
        QCOMPARE(world.recordedPaths(), copies);
        QCOMPARE(world.libraryPhotos(), copies);
        QCOMPARE(log.startingWith("RawSyncService", "Reusing the library's copy ").size(), 2);

        // A third removal, whose Undo is still offered, and the note of an earlier program's
        // removal: one copy no record names, one named again.
        runTask(world.catches().loadCatches());
        const CatchPtr third = world.storedCatches().first();
        runTask(world.catches().removeCatch(third->id));
        const QString orphan = QStringLiteral("photos/2023/01/0f8fad5b-d9cb-469f-a165-70867728950e.jpg");
        world.library.writeFile(QStringLiteral("Tarnwick/") + orphan, "a removed catch's photo");
        const QString namedAgain = world.recordedPaths().first();
        world.library.writeFile("Tarnwick/.removed/earlier.paths", (orphan + "\n" + namedAgain + "\n").toUtf8());
        QTemporaryDir other;
        writeExifPhoto(other.filePath("new.jpg"), {kLough, DateTime::local(2024, 4, 9, 10)}, 30);
        runSync(world, other.path());

        QVERIFY(!world.library.exists(QStringLiteral("Tarnwick/") + orphan));
        QVERIFY(world.library.exists(QStringLiteral("Tarnwick/") + namedAgain));
        for (const QString& path : third->imagePaths) QVERIFY(world.library.exists(QStringLiteral("Tarnwick/") + path));
        QVERIFY(!world.library.exists("Tarnwick/.removed/earlier.paths"));
        QCOMPARE(world.library.files("Tarnwick/.removed").size(), 3); // the notes of this program's removals
    }

    // Progress counts photos done: a located photo is done once its catch is recorded, so no
    // record claims more than the journal holds, and the bar is full only in the last one.
    void progressCountsPhotosRecorded() {
        ImportFixture world;
        world.photo("c.jpg", {GeoPoint{54.0, -8.0}, DateTime::local(2024, 5, 1, 11)}, 3);
        world.photo("a.jpg", {GeoPoint{52.0, -6.0}, DateTime::local(2024, 5, 1, 9)}, 1);
        world.photo("b.jpg", {GeoPoint{53.0, -7.0}, DateTime::local(2024, 5, 1, 10)}, 2);
        world.photo("p.jpg", {std::nullopt, DateTime::local(2024, 5, 1, 8)}, 4);
        QList<int> recordedAtRecord;
        auto watch = [&world, &recordedAtRecord](QCoro::AsyncGenerator<SyncProgress> stream) -> QCoro::Task<QList<SyncProgress>> {
            QList<SyncProgress> records;
            auto it = co_await stream.begin();
            while (it != stream.end()) {
                records.append(*it);
                const QList<CatchPtr> catches = co_await DatabaseService::instance().getAllCatches();
                const QList<PendingPhotoPtr> pending = co_await DatabaseService::instance().getAllPendingPhotos();
                int recorded = int(pending.size());
                for (const CatchPtr& record : catches) recorded += int(record->imagePaths.size());
                recordedAtRecord.append(recorded);
                co_await ++it;
            }
            co_return records;
        };
        const QList<SyncProgress> records = runTask(
            watch(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(), &world.trips())));
        checkRecords(records, world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        for (qsizetype i = 0; i < records.size(); ++i) QVERIFY(records[i].processed <= recordedAtRecord[i]);
        // After the reads (one pending photo recorded), each located photo's copy in capture order.
        const QList<SyncProgress> copying = records.mid(4);
        QCOMPARE(copying, (QList<SyncProgress>{{4, 1, "a.jpg"}, {4, 2, "b.jpg"}, {4, 3, "c.jpg"}, {4, 4, QString()}}));
    }

    // Twelve new days: their weather in chunks of five, five and two, each chunk answered before
    // the next starts (the stand-in answers after a pause, so a chunk's requests are in flight
    // together).
    void twelveDaysInChunksOfFive() {
        ImportFixture world;
        world.setWeatherDelay(100ms);
        for (int day = 1; day <= 12; ++day) {
            world.photo(QStringLiteral("d%1.jpg").arg(day), {kLough, DateTime::local(2024, 4, day, 10)}, day);
        }
        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedTrips().size(), 12);
        QCOMPARE(world.weatherArrivals(), (QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
        QCOMPARE(world.server.maxInFlight("/api/weather"), 5);
        for (const FishingTripPtr& trip : world.storedTrips()) QVERIFY(hasWeather(*trip));
    }

    // A camera with a wrong clock: the day after tomorrow is refused, logged and skipped; the run
    // goes on with the other days (here today's, for a photo without capture time) and their
    // weather.
    void refusedDayIsSkipped() {
        ImportFixture world;
        LogCapture log;
        const DateTime now = DateTime::local(2024, 6, 10, 12, 0);
        Clock::setNowForTesting([now] { return now; });
        world.photo("past.jpg", {kLough, DateTime::local(2024, 6, 1, 9)}, 1);
        world.photo("future.jpg", {kRiver, DateTime::local(2024, 6, 12, 9)}, 2);
        world.photo("undated.jpg", {GeoPoint{52.0, -8.0}, std::nullopt}, 3);

        checkRecords(runSync(world, world.sourceFolder()), world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        const QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 3);
        for (const CatchPtr& record : catches) {
            if (record->title == QLatin1String("undated")) QVERIFY(record->date == now);
        }
        QList<DateTime> days;
        for (const FishingTripPtr& trip : world.storedTrips()) {
            days.append(trip->date);
            QVERIFY(hasWeather(*trip));
        }
        QCOMPARE(days.size(), 2);
        QVERIFY(days.contains(DateTime::local(2024, 6, 1)));
        QVERIFY(days.contains(DateTime::local(2024, 6, 10)));
        QCOMPARE(world.server.requestCount("/api/weather"), 2);
        const auto refused = log.startingWith("RawSyncService", "Trip refused for 2024-06-12 00:00:00.000");
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].level, 900);
        QCOMPARE(log.startingWith("RawSyncService", "Trip/weather phase: 3 trips in ").size(), 1);
    }

    // A folder synced twice: the second run recognises every photo by its content and adds and
    // copies nothing. A renamed copy elsewhere is recognised too.
    void secondSyncAddsNothing() {
        ImportFixture world;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 0)}, 1);
        world.photo("b.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 1)}, 2);
        world.photo("c.jpg", {kRiver, DateTime::local(2024, 5, 3, 15)}, 3);
        world.photo("p.jpg", {std::nullopt, DateTime::local(2024, 5, 3, 16)}, 4);
        runSync(world, world.sourceFolder());
        const QStringList copies = world.libraryPhotos();
        QCOMPARE(copies.size(), 4);
        QCOMPARE(world.storedCatches().size(), 2);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        const int weatherRequests = world.server.requestCount("/api/weather");

        LogCapture log;
        checkRecords(runSync(world, world.sourceFolder()), world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(world.libraryPhotos(), copies);
        QCOMPARE(world.storedCatches().size(), 2);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        QCOMPARE(world.storedTrips().size(), 2);
        QCOMPARE(world.server.requestCount("/api/weather"), weatherRequests);
        QVERIFY(log.contains("RawSyncService", "Already imported: 4 paths"));
        QCOMPARE(log.count("RawSyncService", "Skipping already imported: p.jpg"), 1);
        QCOMPARE(log.count("RawSyncService", "Skipping already imported group"), 2);

        // The same bytes under other names in another folder.
        const QString elsewhere = world.sourceFile("renamed");
        QDir().mkpath(elsewhere);
        QVERIFY(QFile::copy(world.sourceFile("c.jpg"), elsewhere + "/IMG_0001.JPG"));
        QVERIFY(QFile::copy(world.sourceFile("p.jpg"), elsewhere + "/IMG_0002.jpg"));
        runSync(world, elsewhere);
        QCOMPARE(world.libraryPhotos(), copies);
        QCOMPARE(world.storedCatches().size(), 2);
        QCOMPARE(world.storedPendingPhotos().size(), 1);
    }

    // The same photo twice in one folder under two names: the second is recognised as the copy
    // the run just made.
    void duplicateWithinOneRun() {
        ImportFixture world;
        LogCapture log;
        world.photo("p.jpg", {std::nullopt, DateTime::local(2024, 5, 3, 16)}, 4);
        QVERIFY(QFile::copy(world.sourceFile("p.jpg"), world.sourceFile("p copy.jpg")));
        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedPendingPhotos().size(), 1);
        QCOMPARE(world.libraryPhotos().size(), 1);
        QCOMPARE(log.startingWith("RawSyncService", "Skipping already imported: ").size(), 1);
    }

    // Sizes decide first, then the fingerprint (first and last 64 KiB); equal fingerprints settle
    // it when the modification times agree, else the whole contents decide. No file is read
    // twice: each is fingerprinted and hashed at most once.
    void contentTest() {
        ImportFixture world;
        QByteArray bytes(300 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) % 251);
        const QString relative = QStringLiteral("photos/2024/05/known.jpg");
        const QString library = world.library.writeFile(QStringLiteral("Tarnwick/") + relative, bytes);
        const QDateTime taken = QDateTime::currentDateTime().addDays(-3);
        auto write = [&](const QString& name, const QByteArray& content, const QDateTime& modified) {
            const QString path = world.sourceFile(name);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) qFatal("cannot write");
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            return path;
        };
        {
            QFile file(library);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        QByteArray middle = bytes;
        middle[middle.size() / 2] = char(middle[middle.size() / 2] ^ 0x01);
        QByteArray head = bytes;
        head[10] = char(head[10] ^ 0x01);
        const QString otherSize = write("other.jpg", bytes.left(1000), taken);
        const QString unchanged = write("unchanged.jpg", bytes, taken);
        const QString copied = write("copied.jpg", bytes, taken.addSecs(3600));
        const QString tweaked = write("tweaked.jpg", middle, taken.addSecs(60));
        const QString edited = write("edited.jpg", head, taken);

        ImportedPhotoIndex index;
        index.addKnownPaths({relative, relative, "photos/pending/gone.jpg", "/etc/passwd"});
        QCOMPARE(index.pathCount(), 3);
        struct Step {
            QString file;
            bool known;
            int fingerprints;
            int hashes;
        };
        const QList<Step> steps{
            {otherSize, false, 0, 0},  // no library file of its size: nothing read
            {unchanged, true, 2, 0},   // the source's and the library file's fingerprints, same time
            {copied, true, 3, 2},      // another time: the whole contents of both
            {tweaked, false, 4, 3},    // same ends, another time: its whole contents differ
            {edited, false, 5, 3},     // another head: the fingerprint tells
            {copied, true, 5, 3},      // nothing read again
            {world.sourceFile("missing.jpg"), false, 5, 3},
        };
        for (const Step& step : steps) {
            const std::optional<QString> found = runTask(index.find(step.file));
            QCOMPARE(found.has_value(), step.known);
            if (found) QCOMPARE(*found, relative);
            QCOMPARE(index.fingerprintsMade(), step.fingerprints);
            QCOMPARE(index.hashesMade(), step.hashes);
        }
    }

    // A new photo that groups with photos imported before joins their catch, in capture order;
    // no second catch, and the photos known already are not copied again.
    void newPhotoJoinsTheCatchOfItsGroup_data() {
        QTest::addColumn<int>("minute"); // the new photo's minute; a and b are at 9:01 and 9:02
        QTest::addColumn<QStringList>("order");
        QTest::newRow("after them") << 3 << QStringList{"a", "b", "c"};
        QTest::newRow("before them") << 0 << QStringList{"c", "a", "b"};
        QTest::newRow("between them") << 1 << QStringList{"a", "c", "b"};
    }
    void newPhotoJoinsTheCatchOfItsGroup() {
        QFETCH(int, minute);
        QFETCH(QStringList, order);
        ImportFixture world;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 1, 0)}, 1);
        world.photo("b.jpg", {kLough, DateTime::local(2024, 5, 1, 9, 2, 0)}, 2);
        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedCatches().size(), 1);
        const CatchPtr before = world.storedCatches().first();
        QHash<QString, QString> pathOf{{"a", before->imagePaths.at(0)}, {"b", before->imagePaths.at(1)}};
        // 30 s past the minute keeps "between" strictly between and every photo within 120 s of
        // the group's first.
        world.photo("c.jpg", {kLough, DateTime::local(2024, 5, 1, 9, minute, minute == 1 ? 30 : 0)}, 3);

        LogCapture log;
        checkRecords(runSync(world, world.sourceFolder()), world.sourceFolder());
        if (QTest::currentTestFailed()) return;
        const QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 1);
        const CatchPtr joined = catches.first();
        QCOMPARE(joined->id, before->id);
        QCOMPARE(joined->title, before->title);
        QCOMPARE(joined->imagePaths.size(), 3);
        QStringList newPaths = joined->imagePaths;
        newPaths.removeAll(pathOf["a"]);
        newPaths.removeAll(pathOf["b"]);
        QCOMPARE(newPaths.size(), 1);
        pathOf["c"] = newPaths.first();
        QStringList expected;
        for (const QString& name : order) expected.append(pathOf[name]);
        QCOMPARE(joined->imagePaths, expected);
        QCOMPARE(world.catches().state()->size(), 1);
        QCOMPARE(world.catches().state()->first()->imagePaths, expected);
        QStringList copies = expected;
        copies.sort();
        QCOMPARE(world.libraryPhotos(), copies);
        QCOMPARE(world.storedTrips().size(), 1);
        const auto finished = log.startingWith("RawSyncService", "Sync finished in ");
        QVERIFY(finished[0].message.endsWith(QString::fromUtf8("ms \u2014 1 catches, 2 skipped/pending")));
    }

    // A run that stopped after its catches (here: the journal refuses the first trip step, as a
    // kill would stop it) leaves days without trips; the re-run skips the photos but makes every
    // day's trip, and fetches the weather of trips that have none (the service was down).
    void reRunRepairsTripsAndWeather() {
        ImportFixture world;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9)}, 1);
        world.photo("b.jpg", {kRiver, DateTime::local(2024, 5, 3, 15)}, 2);
        world.photo("c.jpg", {kRiver, DateTime::local(2024, 5, 4, 15)}, 3);
        int steps = 0;
        setJournalStepHookForTesting([&steps]() -> QCoro::Task<void> {
            // Three catches saved; the fourth step is the first trip's.
            if (++steps == 4) throw FileSystemError(QStringLiteral("stopped"));
            co_return;
        });
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runSync(world, world.sourceFolder()));
        setJournalStepHookForTesting({});
        QCOMPARE(world.storedCatches().size(), 3);
        QVERIFY(world.storedTrips().isEmpty());

        world.server.script("GET", "/api/weather", StandInReply::json(503, "{}"));
        runSync(world, world.sourceFolder());
        QCOMPARE(world.storedCatches().size(), 3);
        QCOMPARE(world.storedTrips().size(), 3);
        for (const FishingTripPtr& trip : world.storedTrips()) QVERIFY(!hasWeather(*trip));

        world.server.clearScripts();
        const int requests = world.server.requestCount("/api/weather");
        LogCapture log;
        runSync(world, world.sourceFolder());
        QCOMPARE(world.server.requestCount("/api/weather"), requests + 3);
        QCOMPARE(world.storedTrips().size(), 3);
        for (const FishingTripPtr& trip : world.storedTrips()) QVERIFY(hasWeather(*trip));
        QCOMPARE(log.count("RawSyncService", "Skipping already imported group"), 3);
    }

    // A run stopped between a copy and its record removes its own copies; one killed there
    // (its note and copy left as they were) is cleared by the next run. Copies the journal names
    // are kept, whatever note names them.
    void noCopyWithoutARecord() {
        ImportFixture world;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9)}, 1);
        world.photo("b.jpg", {kRiver, DateTime::local(2024, 5, 3, 15)}, 2);
        world.photo("p.jpg", {std::nullopt, DateTime::local(2024, 5, 3, 16)}, 3);
        int steps = 0;
        setJournalStepHookForTesting([&steps]() -> QCoro::Task<void> {
            // The pending photo is saved; the first catch's save is stopped after its copies.
            if (++steps == 2) throw FileSystemError(QStringLiteral("stopped"));
            co_return;
        });
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runSync(world, world.sourceFolder()));
        setJournalStepHookForTesting({});
        const QList<PendingPhotoPtr> pending = world.storedPendingPhotos();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(world.libraryPhotos(), QStringList{pending.first()->imagePath});
        QCOMPARE(world.library.files("Tarnwick/.incoming"), QStringList{});

        // What a kill leaves: the note of the run's identifiers and a copy no record names.
        const QString orphanId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString keptId = QFileInfo(pending.first()->imagePath).completeBaseName();
        world.library.writeFile("Tarnwick/.incoming/killed.ids", (orphanId + "\n" + keptId + "\n").toLatin1());
        world.library.writeFile("Tarnwick/photos/2024/05/" + orphanId + ".jpg", "half a photo");
        LogCapture log;
        runSync(world, world.sourceFolder());
        QStringList referenced{pending.first()->imagePath};
        for (const CatchPtr& record : world.storedCatches()) referenced.append(record->imagePaths);
        referenced.sort();
        QCOMPARE(world.storedCatches().size(), 2);
        QCOMPARE(world.libraryPhotos(), referenced);
        QCOMPARE(world.library.files("Tarnwick/.incoming"), QStringList{});
        QVERIFY(log.contains("PhotoLibrary", "Removed 1 copies left by an interrupted import"));
    }

    // A link planted in the library's photo folders is never followed out of it: the copy is
    // refused, the photo skipped, and nothing is written behind the link.
    void linksInTheLibraryAreNotFollowed() {
        ImportFixture world;
        LogCapture log;
        QTemporaryDir outside;
        world.library.makeFolder("Tarnwick/photos");
        QVERIFY(QFile::link(outside.path(), world.library.path("Tarnwick/photos/2023")));
        world.photo("a.jpg", {kLough, DateTime::local(2023, 5, 1, 9)}, 1);
        QCOMPARE(runSync(world, world.sourceFolder()).last(), (SyncProgress{1, 1, QString(), 1, {"a.jpg"}}));
        QCOMPARE(log.startingWith("RawSyncService", "Skipped a.jpg: ").size(), 1);
        QVERIFY(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(world.storedCatches().isEmpty());
    }

    // A copy that fails midway (a file larger than the process may write, which stops root too)
    // skips that photo and the run goes on: no record names a missing or partial file, and the
    // later catches are saved. (A month folder the library cannot write ends the whole run: the
    // library's fault, not the photo's; see aLibraryThatCannotBeWrittenEndsTheRun.)
    void aFailedCopyCommitsNothingForIt_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("file too large to write") << false;
    }
    void aFailedCopyCommitsNothingForIt() {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && ::geteuid() == 0) QSKIP("root writes into read-only folders");
        ImportFixture world;
        LogCapture log;
        world.photo("a.jpg", {kLough, DateTime::local(2024, 5, 1, 9)}, 1);
        const QString big = world.photo("b.jpg", {kRiver, DateTime::local(2024, 6, 3, 15)}, 2);
        world.photo("c.jpg", {kRiver, DateTime::local(2024, 7, 4, 15)}, 3);
        constexpr rlim_t kLimit = 256 * 1024;
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QByteArray(int(kLimit) * 2, '\0')); // after the image's end: still a photo
        }
        std::optional<FileSizeLimit> sizeLimit;
        if (readOnlyFolder) {
            world.library.makeFolder("Tarnwick/photos/2024/06");
            QFile::setPermissions(world.library.path("Tarnwick/photos/2024/06"), QFile::ReadOwner | QFile::ExeOwner);
        } else {
            QVERIFY(sizeLimit.emplace(kLimit).isSet());
        }
        const QList<SyncProgress> records = runSync(world, world.sourceFolder());
        sizeLimit.reset();
        QFile::setPermissions(world.library.path("Tarnwick/photos/2024/06"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(records.last().skipped, 1);
        const auto skipped = log.startingWith("RawSyncService", "Skipped b.jpg: ");
        QCOMPARE(skipped.size(), 1);
        QVERIFY(skipped[0].error && skipped[0].error->contains(QStringLiteral("Could not copy b.jpg")));

        QList<CatchPtr> catches = world.storedCatches();
        QCOMPARE(catches.size(), 2);
        std::sort(catches.begin(), catches.end(), [](const CatchPtr& x, const CatchPtr& y) { return x->title < y->title; });
        QCOMPARE(catches[0]->title, QStringLiteral("a"));
        QCOMPARE(catches[1]->title, QStringLiteral("c"));
        QStringList recorded = catches[0]->imagePaths + catches[1]->imagePaths;
        recorded.sort();
        QCOMPARE(world.libraryPhotos(), recorded);
        QCOMPARE(world.library.readFile("Tarnwick/" + catches[0]->imagePath()).size(),
                 QFileInfo(world.sourceFile("a.jpg")).size());
    }

    // One photo of thirty that cannot be read or copied is skipped with a warning naming it and
    // counted; the other 29 are recorded, and the next run (the fault mended) imports only that
    // one. Each way of failing stops root too.
    void onePhotoThatCannotBeImportedIsSkipped_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("located"); // the bad photo has a position (else it is a pending photo)
        QTest::newRow("file cannot be read") << "unreadable" << true;
        QTest::newRow("copy fails midway, grouped photo") << "too large" << true;
        QTest::newRow("copy fails midway, pending photo") << "too large" << false;
        QTest::newRow("month folder refused") << "folder refused" << true;
    }
    void onePhotoThatCannotBeImportedIsSkipped() {
        QFETCH(QString, fault);
        QFETCH(bool, located);
        ImportFixture world;
        // Fourteen pairs a minute apart (one catch each, half an hour between them) and a photo
        // without position: 29 photos.
        for (int pair = 0; pair < 14; ++pair) {
            for (int k = 0; k < 2; ++k) {
                world.photo(QStringLiteral("p%1_%2.jpg").arg(pair).arg(k),
                            {kLough, DateTime::local(2024, 5, 1, 8, 0).addSeconds(pair * 1800 + k * 60)}, pair * 2 + k + 1);
            }
        }
        world.photo("nogps.jpg", {std::nullopt, DateTime::local(2024, 5, 1, 7)}, 99);
        // The thirtieth: between the first pair's photos (or in a month of its own, whose folder
        // the library refuses).
        const bool refusedMonth = fault == QLatin1String("folder refused");
        const DateTime badTaken = refusedMonth ? DateTime::local(2023, 1, 15, 12) : DateTime::local(2024, 5, 1, 8, 0, 30);
        const QString bad = world.photo("bad.jpg", {located ? std::optional(kLough) : std::nullopt, badTaken}, 100);
        const QByteArray badName = QFile::encodeName(bad);

        // Room for the journal's own writes; the bad photo is twice as large.
        constexpr rlim_t kLimit = 8 * 1024 * 1024;
        std::optional<FileSizeLimit> sizeLimit;
        std::optional<PermissionsEnforced> asAnAngler;
        if (fault == QLatin1String("unreadable")) {
            QCOMPARE(::chmod(badName.constData(), 0), 0);
            asAnAngler.emplace();
        } else if (fault == QLatin1String("too large")) {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QByteArray(int(kLimit) * 2, '\0')); // after the image's end: still a photo
            file.close();
            QVERIFY(sizeLimit.emplace(kLimit).isSet());
        } else {
            world.library.writeFile("Tarnwick/photos/2023", "not a folder");
        }
        auto mend = [&] {
            asAnAngler.reset();
            sizeLimit.reset();
            ::chmod(badName.constData(), 0644);
            QFile::remove(world.library.path("Tarnwick/photos/2023"));
        };

        QList<SyncProgress> records;
        {
            LogCapture log;
            records = runSync(world, world.sourceFolder());
            mend();
            // Progress counts photos copied and recorded: it never goes back, and ends full.
            for (qsizetype i = 1; i < records.size(); ++i) QVERIFY(records[i].processed >= records[i - 1].processed);
            QCOMPARE(records.last(), (SyncProgress{30, 30, QString(), 1, {"bad.jpg"}}));
            const auto skipped = log.startingWith("RawSyncService", "Skipped bad.jpg: ");
            QCOMPARE(skipped.size(), 1);
            QCOMPARE(skipped[0].level, 900);
            QVERIFY(skipped[0].error.has_value());
            QCOMPARE(log.startingWith("RawSyncService", "Skipped ").size(), 1);
        }
        QStringList recorded;
        for (const CatchPtr& record : world.storedCatches()) recorded.append(record->imagePaths);
        for (const PendingPhotoPtr& photo : world.storedPendingPhotos()) recorded.append(photo->imagePath);
        recorded.sort();
        QCOMPARE(recorded.size(), 29);
        QCOMPARE(world.storedCatches().size(), 14);
        QCOMPARE(world.libraryPhotos(), recorded);
        QCOMPARE(world.storedTrips().size(), 1);

        // The next run: only the skipped photo is new, and it is copied and recorded.
        LogCapture log;
        records = runSync(world, world.sourceFolder());
        QCOMPARE(records.last(), (SyncProgress{30, 30, QString(), 0}));
        QStringList now;
        for (const CatchPtr& record : world.storedCatches()) now.append(record->imagePaths);
        for (const PendingPhotoPtr& photo : world.storedPendingPhotos()) now.append(photo->imagePath);
        now.sort();
        QCOMPARE(now.size(), 30);
        QCOMPARE(world.libraryPhotos(), now);
        for (const QString& path : recorded) QVERIFY(now.contains(path));
        QCOMPARE(world.storedPendingPhotos().size(), located ? 1 : 2);
        // Between the first pair's photos it joins their catch; in its own month it makes one.
        QCOMPARE(world.storedCatches().size(), refusedMonth ? 15 : 14);
        QCOMPARE(log.count("RawSyncService", "Skipping already imported group"), located && !refusedMonth ? 13 : 14);
        QVERIFY(log.startingWith("RawSyncService", "Skipped ").isEmpty());
    }

    // A consumer that drops the stream after the first record stops the run there: nothing is
    // copied or saved.
    void droppedStreamStopsTheRun() {
        ImportFixture world;
        world.photo("x.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 7)}, 1);
        world.photo("y.jpg", {std::nullopt, DateTime::local(2024, 5, 2, 8)}, 2);
        auto firstOnly = [](QCoro::AsyncGenerator<SyncProgress> stream) -> QCoro::Task<int> {
            auto it = co_await stream.begin();
            co_return it == stream.end() ? -1 : (*it).processed;
        };
        QCOMPARE(runTask(firstOnly(RawSyncService::sync(world.catches(), world.sourceFolder(), &world.pendingPhotos(),
                                                       &world.trips()))),
                 0);
        QVERIFY(world.libraryPhotos().isEmpty());
        QVERIFY(world.storedPendingPhotos().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRawSyncService)
#include "test_raw_sync_service.moc"
