/*
 * Turns a folder of photos into journal records, as a lazy stream of progress records and in three
 * passes. The first reads each file's EXIF data, saves a photo without a position as pending at
 * once and sets a located one aside. The second groups the located photos by proximity and makes
 * one catch of each group not yet imported. The third asks for a trip for each day of the new
 * catches and fetches missing weather in one go. The first two share an index of imported photos,
 * asked before a copy is made and told once its record is added.
 */
#include "services/raw_sync_service.h"

#include "core/async/async.h"
#include "core/number_text.h"
#include "domain/photo_grouping.h"
#include "exceptions/exceptions.h"
#include "models/photo_import_entry.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "services/exif_service.h"
#include "services/imported_photo_index.h"
#include "services/photo_library_service.h"
#include "services/trip_weather.h"
#include "utils/date_utils.h"
#include "utils/identifiers.h"
#include "utils/log.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <chrono>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("RawSyncService");

// Milliseconds. Passing it only logs a warning; the photo is handled as usual.
constexpr qint64 kSlowExifMs = 500;

// The extension is the last dot and what follows it in the base name, compared lower-cased.
bool isImageName(const QString& fileName) {
    // Only the last dot counts: "pike.jpg.bak" gives ".bak" and is refused, while "pike.old.JPG"
    // is accepted.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot).toLower();
    return extension == u".jpg" || extension == u".jpeg" || extension == u".png";
}

} // namespace

// The extension goes first, so its dot never reaches the title; a name without a dot is used
// whole.
QString RawSyncService::titleFromFilename(const QString& fileName) {
    QString name = fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);

    // Anchored at the start only, so a suffix after the seconds, as in "20240315_143022_HDR",
    // still matches. The digits are not checked as a date: the title repeats them as they stand.
    // The seconds must be there but are left out of the title.
    static const QRegularExpression cameraName(
        QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})"));
    const QRegularExpressionMatch match = cameraName.match(name);
    if (match.hasMatch())
        return QStringLiteral("Catch %1-%2-%3 %4:%5")
            .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5));
    return name.replace(u'_', u' ');
}

QStringList RawSyncService::_listImageFiles(const QString& folder) {
    QStringList files;
    if (!QFileInfo(folder).isDir())
        return files;
    // Unsorted: the order the file system lists the entries in.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The System filter also lists sockets, devices and broken links; isFile drops these and
        // follows a working link to its target. The name tested is the link's own, not the
        // target's.
        if (info.isFile() && isImageName(info.fileName()))
            files.append(info.absoluteFilePath());
    }
    return files;
}

// Nothing runs until the consumer asks for the first record, and each co_yield halts the work
// until it asks for the next. The holders are kept by reference and pointer, so they must outlive
// the stream. Without pendingPhotos the photos lacking a position are passed over; without trips
// the last pass is left out.
QCoro::AsyncGenerator<SyncProgress> RawSyncService::sync(CatchNotifier& catches, QString folder,
                                                        PendingPhotoNotifier* pendingPhotos,
                                                        FishingTripNotifier* trips) {
    QElapsedTimer runTimer;
    runTimer.start();
    Log::info(kTag, QStringLiteral("Starting folder sync: ") + Log::path(folder));

    // A missing folder, or one without images, ends the stream with no record at all, not even the
    // closing one.
    if (!QFileInfo::exists(folder)) co_return;
    const QStringList files = _listImageFiles(folder);
    if (files.isEmpty()) co_return;
    const int total = int(files.size());
    Log::info(kTag, QStringLiteral("Found ") + QString::number(total) + QStringLiteral(" image files"));

    // The journal itself, not the holders' lists: they may not have loaded yet.
    const std::shared_ptr<ImportedPhotoIndex> indexed = co_await ImportedPhotoIndex::fromJournal();
    ImportedPhotoIndex& known = *indexed;
    Log::info(kTag, QStringLiteral("Already imported: ") + QString::number(known.pathCount()) + QStringLiteral(" paths"));

    PhotoLibraryService& library = PhotoLibraryService::instance();
    // Filled over the whole first pass, because grouping needs every located photo at once. No
    // catch is made before the last file has been read, so a consumer that stops earlier gets
    // pending photos only.
    QList<PhotoImportEntry> located;
    for (int i = 0; i < total; ++i) {
        const QString file = files.at(i);
        const QString baseName = QFileInfo(file).fileName();
        SyncProgress record{total, i, baseName};
        co_yield record;
        // One turn of the event loop per photo, so the progress view paints while EXIF data are
        // read on this thread.
        co_await sleepFor(std::chrono::milliseconds{0});

        Log::info(kTag, QStringLiteral("Processing: ") + baseName);
        QElapsedTimer exifTimer;
        exifTimer.start();
        // Stays empty when the extraction throws; the tests below then take the photo for one with
        // neither position nor date.
        std::optional<ExifResult> exif;
        try {
            exif = co_await ExifService::extractAll(file);
        } catch (...) {
            // A damaged file, or another format behind an image name: kept as a photo without
            // position rather than ending the whole run.
            Log::warn(kTag, QStringLiteral("Could not read EXIF data of ") + baseName +
                                QStringLiteral(", treating it as a photo without position"),
                      std::current_exception());
        }
        const qint64 exifMs = exifTimer.elapsed();
        if (exifMs > kSlowExifMs) {
            Log::warn(kTag, QStringLiteral("Slow EXIF extraction: ") + baseName + QStringLiteral(" took ") +
                                QString::number(exifMs) + QStringLiteral("ms"));
        }

        // Both coordinates are needed: a latitude alone counts as no position.
        if (exif && exif->latitude && exif->longitude) {
            located.append(PhotoImportEntry{file, ExifData{GeoPoint{*exif->latitude, *exif->longitude}, exif->dateTime},
                                            std::nullopt});
            continue;
        }
        if (!pendingPhotos) continue;
        // Asked before the copy, so a known photo costs no second file in the library.
        const bool alreadyImported = co_await known.contains(file);
        if (alreadyImported) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + baseName);
            continue;
        }
        const QString id = newIdentifier();
        // The copy comes before the record, so the record never names a file that is not there
        // yet. A failed copy throws out of the stream and ends the run.
        const QString relative = co_await library.importPendingPhoto(file, id);
        Log::info(kTag, QStringLiteral("No GPS in ") + baseName + QStringLiteral(", saving as pending"));
        auto photo = std::make_shared<PendingPhoto>();
        photo->id = id;
        photo->imagePath = relative;
        photo->date = exif ? exif->dateTime : std::nullopt;
        co_await pendingPhotos->addPendingPhoto(photo);
        known.addCopy(relative, file);
    }

    QList<CatchPtr> made;
    const QList<QList<PhotoImportEntry>> groups = groupPhotosByProximity(located);
    for (const QList<PhotoImportEntry>& group : groups) {
        // The answer holds for the group as a whole: when it is true, none of its photos is copied
        // and no catch is made.
        const bool alreadyImported = co_await known.containsAnyOf(group);
        if (alreadyImported) {
            Log::info(kTag, QStringLiteral("Skipping already imported group"));
            continue;
        }

        // The first photo stands for the group, giving the catch its position, title and date.
        // Groups must not be empty, and every entry has its EXIF part because only located photos
        // were set aside.
        const PhotoImportEntry& first = group.first();
        // Only the first photo's date is tried. If it has none, the catch is dated now, even when
        // the second photo is dated 2024-03-15.
        const DateTime catchDate = first.exif->dateTime.value_or(DateTime::now());
        QStringList paths;
        for (const PhotoImportEntry& entry : group) {
            // Each photo is filed under its own date and falls back to the catch's date. In a
            // catch of 31 March, a photo dated 1 April goes to folder "04", the others to "03".
            const QString relative =
                co_await library.importPhoto(entry.path, entry.exif->dateTime.value_or(catchDate), newIdentifier());
            paths.append(relative);
        }
        const GeoPoint position = first.exif->location;
        Log::info(kTag, QStringLiteral("GPS found in ") + QFileInfo(first.path).fileName() + QStringLiteral(": ") +
                            shortestNumberText(position.latitude) + QLatin1Char(',') +
                            shortestNumberText(position.longitude) + QStringLiteral(" (group of ") +
                            QString::number(group.size()) + QLatin1Char(')'));

        auto record = std::make_shared<Catch>();
        record->id = newIdentifier();
        record->title = titleFromFilename(QFileInfo(first.path).fileName());
        record->latitude = position.latitude;
        record->longitude = position.longitude;
        record->date = catchDate;
        record->imagePaths = paths;
        co_await catches.addCatch(record);
        made.append(record);
        // The paths were appended in group order, one per photo, so index k pairs each copy with
        // its source.
        for (qsizetype k = 0; k < group.size(); ++k) known.addCopy(paths.at(k), group.at(k).path);
    }

    if (trips && !made.isEmpty()) {
        QElapsedTimer tripTimer;
        tripTimer.start();
        // Keyed by the normalized day, so two catches of one day ask for one trip, with the first
        // one's position.
        QSet<qint64> daysSeen;
        QList<FishingTripPtr> needWeather;
        for (const CatchPtr& record : made) {
            const DateTime day = normalizeDate(record->date);
            if (daysSeen.contains(day.microsecondsSinceEpoch())) continue;
            // Noted before the attempt, so a refused day is not tried again for its next catch.
            daysSeen.insert(day.microsecondsSinceEpoch());
            FishingTripPtr trip;
            try {
                // Only a ValidationException is confined to its day; another exception ends the
                // run, with the catches already added.
                trip = co_await trips->ensureTripForDate(record->date, record->latitude, record->longitude);
            } catch (const ValidationException& refused) {
                // A camera with a wrong clock dates a photo after today: that one day goes without
                // a trip; the other days still get theirs and their weather.
                Log::warn(kTag, QStringLiteral("Trip refused for ") + day.toString() + QStringLiteral(", skipping that day"),
                          refused);
                continue;
            }
            Log::info(kTag, QStringLiteral("Created trip for ") + day.toString());
            // Trips that already have weather are not fetched again.
            if (!hasWeather(*trip)) needWeather.append(trip);
        }

        co_await fetchWeatherInChunks(*trips, needWeather);
        Log::info(kTag, QStringLiteral("Trip/weather phase: ") + QString::number(daysSeen.size()) +
                            QStringLiteral(" trips in ") + QString::number(tripTimer.elapsed()) + QStringLiteral("ms"));
    }

    Log::info(kTag, QStringLiteral("Sync finished in ") + QString::number(runTimer.elapsed()) +
                        QStringLiteral("ms \u2014 ") + QString::number(made.size()) + QStringLiteral(" catches, ") +
                        QString::number(total - made.size()) + QStringLiteral(" skipped/pending"));
    // Reached only when all passes are through, so processed equal to total means finished: with 3
    // files the records count 0, 1, 2 and then 3.
    SyncProgress last{total, total, QString()};
    co_yield last;
}

} // namespace tarnwick
