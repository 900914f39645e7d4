// Folder sync against cp: syncs a folder of camera-sized photos (JPEGs with EXIF, a few days, a
// few places, some without a position) into an empty library, and copies the same folder with
// `cp -r` (and `cp -r` + `sync -f`, since the library's copies reach the disk before their
// records do) to the same disk in the same run. Then syncs the same folder again into that
// library, which must add and copy nothing. Prints the times, the ratio of the sync to the
// durable copy (goal <= 1.2), of the second sync to the first (goal <= 0.2), and the peak
// resident memory of the syncs (goal: under 300 MB for 1000 photos).
//
// The photos are made by this program (no downloads): `bench_sync --make-photos` writes them into
// <work>/photos (a plain run makes them too when the folder holds no photo), from a dozen
// noise-textured 4000x3000 frames, each copy with its own EXIF position and capture time and, as
// cameras make them, a byte size of its own; with --same-sizes the copies of one frame share their
// size (the hard case for telling photos apart); with --without-end-marker every copy lacks its
// last two bytes, as some cameras and copies leave a photo, so each one's picture data are decoded
// to tell it whole. Photos found in <work>/photos that this program did not make are used as they
// are.
//
//   bench_sync [--work DIR] [--count N] [--rounds N] [--same-sizes] [--without-end-marker] [--make-photos]
//   (default work folder /tmp/tarnwick-bench-sync, 1000 photos; about 4 GB for 1000)

#include "core/http/service_config.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/sync_provider.h"
#include "services/database_service.h"
#include "services/exif_service.h"
#include "services/photo_library_service.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/weather_routes.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <exiv2/exiv2.hpp>

#include <chrono>
#include <cstdio>

using namespace tarnwick;

namespace {

constexpr int kFrames = 12;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 92;

// A frame with smooth light and fine grain, so the JPEG comes out at camera sizes (the grain's
// strength sets the size: 3-5 MB across the frames).
QImage frame(int index) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    quint32 state = 0x9E3779B9u * quint32(index + 1);
    const int grain1000 = 10000 + index * 750; // 10.0 .. 18.25, a strength of its own per frame
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n = (int(state % 2001u) - 1000) * grain1000 / 1000000;
            const int r = qBound(0, 40 + (x * 150) / kWidth + n, 255);
            const int g = qBound(0, 90 + (y * 120) / kHeight + n, 255);
            const int b = qBound(0, 140 + ((x + y) * 60) / (kWidth + kHeight) - n, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

struct Place {
    double latitude;
    double longitude;
};
constexpr Place kPlaces[] = {{53.2625, -6.4875}, {53.51, -7.3444}, {52.6611, -8.6306}, {54.2714, -8.4747}};

// Photo i: day i / 200 (five days in June 2024), place by blocks of 50, one every 70 s from
// 07:00 (so pairs share a catch); every 20th without a position.
PhotoExif exifOf(int i) {
    PhotoExif exif;
    const int day = 1 + (i / 200) % 28;
    const int second = (i % 200) * 70;
    exif.taken = DateTime::local(2024, 6, day, 7, 0, second);
    if (i % 20 != 19) {
        const Place& place = kPlaces[(i / 50) % 4];
        exif.position = GeoPoint{place.latitude, place.longitude};
    }
    return exif;
}

const QString kMadeMarker = QStringLiteral("made-by-bench-sync");

void makePhotos(const QString& folder, int count, bool sameSizes, bool withoutEndMarker) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    QList<QByteArray> frames;
    QSet<qint64> sizes;
    for (int k = 0; k < kFrames; ++k) {
        const QString path = folder + QStringLiteral("/frame.jpg");
        writeExifImage(path, frame(k), {}, kQuality);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        frames.append(file.readAll());
        file.close();
        QFile::remove(path);
        std::printf("frame %d: %.2f MB\n", k, frames.last().size() / 1e6);
    }
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(frames[i % kFrames]);
        file.close();
        const PhotoExif exif = exifOf(i);
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData& data = image->exifData();
        data["Exif.Photo.DateTimeOriginal"] =
            exif.taken->toQDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
        data["Exif.Image.Make"] = "Bench";
        if (exif.position) {
            auto dms = [](double v) {
                const double a = std::fabs(v);
                const long d = long(a);
                const long m = long((a - d) * 60);
                const long s = std::lround(((a - d) * 60 - m) * 60 * 10000);
                return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/10000";
            };
            data["Exif.GPSInfo.GPSLatitude"] = dms(exif.position->latitude);
            data["Exif.GPSInfo.GPSLatitudeRef"] = exif.position->latitude < 0 ? "S" : "N";
            data["Exif.GPSInfo.GPSLongitude"] = dms(exif.position->longitude);
            data["Exif.GPSInfo.GPSLongitudeRef"] = exif.position->longitude < 0 ? "W" : "E";
        }
        if (sameSizes) {
            // One length for every copy: the copies of a frame share their size.
            data["Exif.Image.ImageDescription"] =
                QStringLiteral("frame %1 copy %2").arg(i % kFrames, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0')).toStdString();
            image->writeMetadata();
            continue;
        }
        // A description that gives the file a size of its own, as real photos have.
        for (int pad = 2 * i;; ++pad) {
            data["Exif.Image.ImageDescription"] =
                (QStringLiteral("frame %1 copy %2 ").arg(i % kFrames).arg(i) + QString(pad, QLatin1Char('.'))).toStdString();
            image->writeMetadata();
            if (!sizes.contains(QFileInfo(path).size())) break;
        }
        sizes.insert(QFileInfo(path).size());
    }
    if (withoutEndMarker) {
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() - 2)) qFatal("cannot cut %s", qPrintable(path));
        }
    }
    std::printf("made %d photos in %s (%.1f s)\n", count, qPrintable(folder), timer.elapsed() / 1000.0);
}

QStringList photosIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")},
                                  QDir::Files); // name filters ignore case without QDir::CaseSensitive
}

// What the marker says the folder holds ("unique 1000", "same-sizes without-end-marker 1000"), or "" for photos this
// program did not make.
QString madeKind(const QString& work) {
    QFile marker(work + QLatin1Char('/') + kMadeMarker);
    if (!marker.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(marker.readAll()).trimmed();
}

// Peak resident memory of this process since the last reset, in MB (Linux).
double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// One sync of the folder into the configured library, in a fresh state container; seconds.
double timeSync(const QString& photos, int& catches, int& pending) {
    ProviderContainer state;
    QElapsedTimer timer;
    timer.start();
    runTask(state.notifier(syncProvider)
                .startSync(state.notifier(catchProvider), photos, &state.notifier(pendingPhotoProvider),
                           &state.notifier(fishingTripProvider)),
            std::chrono::hours(1));
    const double seconds = timer.nsecsElapsed() / 1e9;
    catches = int(runTask(DatabaseService::instance().getAllCatches()).size());
    pending = int(runTask(DatabaseService::instance().getAllPendingPhotos()).size());
    return seconds;
}

qint64 bytesIn(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// `cp -r` of the folder into a fresh target on the same disk; seconds. With `durable`, followed by
// `sync -f` of the target, since the library's copies reach the disk before their records do.
double timeCopy(const QString& source, const QString& target, bool durable = false) {
    QDir(target).removeRecursively();
    QProcess::execute(QStringLiteral("sync"), {});
    QElapsedTimer timer;
    timer.start();
    int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
    if (rc == 0 && durable) rc = QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), target});
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (rc != 0) qFatal("cp failed");
    QDir(target).removeRecursively();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("work"), QStringLiteral("Work folder (photos in DIR/photos)."), QStringLiteral("dir"),
                      QStringLiteral("/tmp/tarnwick-bench-sync")});
    parser.addOption({QStringLiteral("count"), QStringLiteral("Number of photos to make."), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Timed rounds."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("same-sizes"), QStringLiteral("Copies of one frame share their byte size.")});
    parser.addOption({QStringLiteral("without-end-marker"), QStringLiteral("Every photo lacks its end marker.")});
    parser.addOption({QStringLiteral("make-photos"), QStringLiteral("Only (re)make the photos.")});
    parser.process(app);
    const QString work = parser.value(QStringLiteral("work"));
    const int count = parser.value(QStringLiteral("count")).toInt();
    const bool sameSizes = parser.isSet(QStringLiteral("same-sizes"));
    const QString photos = work + QStringLiteral("/photos");
    const bool withoutEndMarker = parser.isSet(QStringLiteral("without-end-marker"));
    const QString kind = (sameSizes ? QStringLiteral("same-sizes ") : QStringLiteral("unique ")) +
                         (withoutEndMarker ? QStringLiteral("without-end-marker ") : QString()) + QString::number(count);

    // Photos of this program's own making are remade when another kind is asked for; any other
    // photos in the folder are used as they are (and never removed).
    const QString made = madeKind(work);
    const bool ours = !made.isEmpty();
    if (parser.isSet(QStringLiteral("make-photos")) || photosIn(photos).isEmpty() || (ours && made != kind)) {
        if (!photosIn(photos).isEmpty() && !ours) qFatal("%s holds photos this program did not make", qPrintable(photos));
        makePhotos(photos, count, sameSizes, withoutEndMarker);
        QFile marker(work + QLatin1Char('/') + kMadeMarker);
        if (marker.open(QIODevice::WriteOnly)) marker.write(kind.toUtf8());
    }
    if (parser.isSet(QStringLiteral("make-photos"))) return 0;

    FakePlatform platform;
    StandInServer server;
    if (!server.listen()) qFatal("stand-in cannot listen");
    server.addRouteHandler(testing::weatherRoute());
    ServiceConfig::setServiceOrigin(server.origin());

    const QStringList files = photosIn(photos);
    const double bytes = double(bytesIn(photos));
    QSet<qint64> sizes;
    for (const QString& name : files) sizes.insert(QFileInfo(photos + QLatin1Char('/') + name).size());
    // Read everything once so the first timed run does not pay for a cold cache alone.
    timeCopy(photos, work + QStringLiteral("/warm"));

    // Best of a few rounds: the disk's write-back makes single runs noisy.
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    double copySeconds = 1e9;
    double durableCopySeconds = 1e9;
    double syncSeconds = 1e9;
    double resyncSeconds = 1e9;
    double peakMb = 0;
    int catches = 0;
    int pending = 0;
    int catchesAfterResync = 0;
    int pendingAfterResync = 0;
    double copied = 0;
    double copiedAfterResync = 0;
    for (int round = 0; round < rounds; ++round) {
        const double copy = timeCopy(photos, work + QStringLiteral("/cp-target"));
        const double durable = timeCopy(photos, work + QStringLiteral("/cp-target"), true);

        // A fresh library each round (the journal store keeps the one it has open).
        const QString library = work + QStringLiteral("/library-%1").arg(round);
        QDir(library).removeRecursively();
        QDir().mkpath(library);
        runTask(DatabaseService::instance().configure(library));
        PhotoLibraryService::instance().configure(library);
        QProcess::execute(QStringLiteral("sync"), {});
        resetPeakResident();
        const double seconds = timeSync(photos, catches, pending);
        copied = double(bytesIn(library + QStringLiteral("/Tarnwick/photos")));
        // The same unchanged folder again, into the same library.
        QProcess::execute(QStringLiteral("sync"), {});
        const double again = timeSync(photos, catchesAfterResync, pendingAfterResync);
        peakMb = std::max(peakMb, peakResidentMb());
        copiedAfterResync = double(bytesIn(library + QStringLiteral("/Tarnwick/photos")));
        if (round > 0) QDir(work + QStringLiteral("/library-%1").arg(round - 1)).removeRecursively();
        std::printf("round %d: cp -r %.2f s, cp -r + sync -f %.2f s, sync %.2f s, second sync %.2f s\n", round + 1, copy,
                    durable, seconds, again);
        std::fflush(stdout);
        copySeconds = std::min(copySeconds, copy);
        durableCopySeconds = std::min(durableCopySeconds, durable);
        syncSeconds = std::min(syncSeconds, seconds);
        resyncSeconds = std::min(resyncSeconds, again);
    }

    // EXIF reads alone, over the same (cached) files.
    QElapsedTimer exifTimer;
    exifTimer.start();
    for (const QString& name : files) runTask(ExifService::extractAll(photos + QLatin1Char('/') + name));
    const double exifMs = exifTimer.nsecsElapsed() / 1e6 / double(files.size());

    std::printf("photos: %lld (%.0f MB, %lld distinct sizes), copied into the library: %.0f MB, catches: %d, pending: %d\n",
                qlonglong(files.size()), bytes / 1e6, qlonglong(sizes.size()), copied / 1e6, catches, pending);
    std::printf("second sync added %d catches, %d pending photos, %.0f MB of copies\n", catchesAfterResync - catches,
                pendingAfterResync - pending, (copiedAfterResync - copied) / 1e6);
    std::printf("best of %d: first sync %.2f s, cp -r %.2f s, cp -r + sync -f %.2f s, second sync %.2f s\n", rounds,
                syncSeconds, copySeconds, durableCopySeconds, resyncSeconds);
    std::printf("ratio sync / cp -r: %.2f\n", syncSeconds / copySeconds);
    std::printf("ratio sync / (cp -r + sync -f): %.2f\n", syncSeconds / durableCopySeconds);
    std::printf("ratio second sync / first sync: %.2f (goal <= 0.2)\n", resyncSeconds / syncSeconds);
    std::printf("peak resident memory of the syncs: %.0f MB (goal < 300 MB)\n", peakMb);
    std::printf("EXIF read: %.3f ms per photo\n", exifMs);
    QDir(work + QStringLiteral("/library-%1").arg(rounds - 1)).removeRecursively();
    return 0;
}
