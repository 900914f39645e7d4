#include "providers/raw_sync_service.h"

#include "core/async/async.h"
#include "core/files/strict_files.h"
#include "core/number_text.h"
#include "domain/photo_grouping.h"
#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "models/photo_import_entry.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/trip_weather.h"
#include "services/database_service.h"
#include "services/exif_service.h"
#include "services/imported_photo_index.h"
#include "services/library_lock.h"
#include "services/library_runs.h"
#include "services/photo_library_service.h"
#include "utils/date_utils.h"
#include "utils/identifiers.h"
#include "utils/log.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("RawSyncService");

constexpr qint64 kSlowExifMs = 500;

// The extension is the last dot and what follows it in the base name, compared lower-cased.
bool isImageName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot).toLower();
    return extension == u".jpg" || extension == u".jpeg" || extension == u".png";
}

// A source's base name as the angler and the log see it (a Latin-1 name read as such).
QString shownName(const QString& file) { return shownFileName(QFileInfo(file).fileName()); }

} // namespace

QString RawSyncService::titleFromFilename(const QString& fileName) {
    QString name = fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);

    static const QRegularExpression cameraName(
        QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})"));
    const QRegularExpressionMatch match = cameraName.match(name);
    if (match.hasMatch())
        return QStringLiteral("Catch %1-%2-%3 %4:%5")
            .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5));
    return name.replace(u'_', u' ');
}

QStringList RawSyncService::_listImageEntries(const QString& folder) {
    QStringList entries;
    if (!QFileInfo(folder).isDir())
        return entries;
    const QString base = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
    // The names' own bytes, in the order the file system lists them: a name that is not valid
    // UTF-8 (an older camera's Latin-1) is listed and opened like any other.
    for (const QString& name : listFolderEntries(folder)) {
        if (isImageName(name)) entries.append(base + name);
    }
    return entries;
}

QStringList RawSyncService::_listImageFiles(const QString& folder) {
    QStringList files;
    for (const QString& path : _listImageEntries(folder)) {
        const std::optional<FileFacts> facts = statFile(path);
        if (facts && facts->regular) files.append(path);
    }
    return files;
}

namespace {

// Photos are read this many ahead of their turn, so their copies run on the copy pool while the
// photos before them are handled.
constexpr int kReadAhead = 16;

// One located photo of a run: known (its library path) or on its way into the library.
struct LocatedPhoto {
    PhotoImportEntry entry;
    std::optional<QString> known;
    QString relative;
    QFuture<PhotoCopyOutcome> copy;
    std::exception_ptr copyError; // a copy refused before it started
    DateTime fallbackDate; // the catch date when the photo has no capture time
    int generation = 0;    // of the run's picture of the journal its place was decided on
    bool reused = false;   // `relative` is a removed record's copy, named again
};

// One photo read ahead of its turn: its EXIF tags (logged only when its turn comes) and, unless it
// was imported before, its copy started.
struct PreparedPhoto {
    bool prepared = false;
    ExifTags tags;
    std::exception_ptr readError; // reported at the photo's turn
    bool cannotRead = false;      // the file itself could not be read: nothing to copy either
    qint64 readMs = 0;
    bool located = false;
    std::optional<QString> known;
    QString relative;
    QFuture<PhotoCopyOutcome> copy;
    std::exception_ptr copyError; // a copy refused before it started, reported at its turn
    DateTime fallbackDate;
    int generation = 0;
    bool reused = false;
};

struct RunState {
    const QStringList& files;
    const QStringList& ids;
    ImportedPhotoIndex& known;
    UnrecordedCopies& copies;
    bool keepsPending;
    quint64 seen = 0; // LibraryTurn::changes() right after this run's last turn
};

// The run's turn at the library: its picture of the journal read again first when anyone else
// had a turn since its last one (an Undo, a delete, an edit, a placing, another run's step).
QCoro::Task<LibraryTurn> takeTurn(RunState& run) {
    LibraryTurn turn = co_await LibraryTurn::take();
    if (LibraryTurn::changes() != run.seen) co_await run.known.reloadJournal();
    co_return std::move(turn);
}

void endTurn(RunState& run, LibraryTurn& turn) {
    turn.release();
    run.seen = LibraryTurn::changes();
}

// A kept copy this run took may have gone before the run named it (a clean-up of another run
// removed it first): the photo is then copied after all, under the identifier it had.
QCoro::Task<void> copyAgainIfGone(RunState& run, QString file, QString& relative, bool& reused, QString id,
                                  const QString& folder) {
    if (!reused) co_return;
    const std::optional<QString> root = PhotoLibraryService::instance().root();
    if (root && QFileInfo(*root + QStringLiteral("/Tarnwick/") + relative).isFile()) co_return;
    Log::warn(kTag, QStringLiteral("The library's copy ") + relative + QStringLiteral(" is gone; copying ") + shownName(file) +
                        QStringLiteral(" again"));
    PhotoLibraryService& library = PhotoLibraryService::instance();
    relative = PhotoLibraryService::relativePathFor(folder, id, file);
    reused = false;
    run.copies.confirmLibrary();
    QFuture<PhotoCopyOutcome> copy = library.startCopy(file, relative, false, true);
    run.copies.copyStarted(relative, copy);
    co_await library.awaitCopy(copy, file, relative);
}

QCoro::Task<void> prepareAhead(RunState& run, PreparedPhoto& photo, int index) {
    photo.prepared = true;
    photo.generation = run.known.generation();
    const QString file = run.files.at(index);
    QElapsedTimer timer;
    timer.start();
    std::optional<ExifResult> exif;
    try {
        photo.tags = co_await ExifService::readTags(file, ExifService::ImageFormats::photos);
        exif = ExifService::interpret(photo.tags, file, false);
    } catch (const FileSystemError&) {
        photo.readError = std::current_exception();
        photo.cannotRead = true;
    } catch (const NotAnImageError&) {
        photo.readError = std::current_exception();
        photo.cannotRead = true;
    } catch (...) {
        photo.readError = std::current_exception();
    }
    photo.readMs = timer.elapsed();
    if (photo.cannotRead) co_return;
    photo.located = exif && exif->latitude && exif->longitude;
    if (!photo.located && !run.keepsPending) co_return;
    photo.known = co_await run.known.find(file);
    if (photo.known) co_return;

    photo.fallbackDate = DateTime::now();
    try {
        const QString folder = photo.located
                                   ? PhotoLibraryService::datedFolder(exif->dateTime.value_or(photo.fallbackDate))
                                   : PhotoLibraryService::pendingFolder();
        // A removed record's copy of this very photo, kept for its Undo or not yet cleaned away:
        // named again instead of copied a second time.
        std::optional<QString> kept = co_await run.known.findReusable(file, folder);
        // A pending photo's kept copy serves a catch as well (a placed photo's catch names one).
        if (!kept && photo.located) kept = co_await run.known.findReusable(file, PhotoLibraryService::pendingFolder());
        if (kept) {
            photo.relative = *kept;
            photo.reused = true;
            photo.copy = QtFuture::makeReadyFuture(PhotoCopyOutcome{true, QString(), 0, false, std::nullopt});
            run.copies.reused(*kept);
            Log::info(kTag, QStringLiteral("Reusing the library's copy ") + *kept + QStringLiteral(" of ") + shownName(file));
            co_return;
        }
        photo.relative = PhotoLibraryService::relativePathFor(folder, run.ids.at(index), file);
        const bool hash = run.known.worthHashing(file);
        // Not one copy into a library another process holds now.
        run.copies.confirmLibrary();
        // A pending photo's record is due at its turn, so its copy jumps the queue.
        photo.copy = PhotoLibraryService::instance().startCopy(file, photo.relative, hash, !photo.located);
        run.copies.copyStarted(photo.relative, photo.copy);
        run.known.addCopy(photo.relative, file, hash ? photo.copy : QFuture<PhotoCopyOutcome>());
    } catch (...) {
        photo.copyError = std::current_exception();
    }
}

// A photo that cannot be read or copied is left out of this run with a warning naming it; nothing
// records it, so the next run tries it again.
void logSkipped(const QString& baseName, const QString& why, std::exception_ptr error) {
    Log::warn(kTag, QStringLiteral("Skipped ") + baseName + QStringLiteral(": ") + why, error);
}

const QString kNotRead = QStringLiteral("it could not be read");
const QString kNotCopied = QStringLiteral("it could not be copied into the library");

} // namespace

QCoro::Task<void> RawSyncService::cleanUpRemovedCopies() {
    if (!UnrecordedCopies::hasUnrecoverableCopies()) co_return;
    // Copies of removed records that no Undo can bring back any more, unless a run named them
    // again. The journal as it is now, not as it was when the run started: in a turn of its own,
    // so no step names such a copy between the look and the removal.
    const LibraryTurn turn = co_await LibraryTurn::take();
    DatabaseService& database = DatabaseService::instance();
    QCoro::Task<QList<CatchPtr>> readingCatches = database.getAllCatches();
    QCoro::Task<QList<PendingPhotoPtr>> readingPending = database.getAllPendingPhotos();
    const QList<CatchPtr> allCatches = co_await std::move(readingCatches);
    const QList<PendingPhotoPtr> allPending = co_await std::move(readingPending);
    QSet<QString> referenced;
    for (const CatchPtr& record : allCatches) {
        for (const QString& path : record->imagePaths) referenced.insert(path);
    }
    for (const PendingPhotoPtr& photo : allPending) referenced.insert(photo->imagePath);
    UnrecordedCopies::removeUnrecoverableCopies(referenced);
}

QCoro::AsyncGenerator<SyncProgress> RawSyncService::sync(CatchNotifier& catches, QString folder,
                                                        PendingPhotoNotifier* pendingPhotos,
                                                        FishingTripNotifier* trips) {
    QElapsedTimer runTimer;
    runTimer.start();
    Log::info(kTag, QStringLiteral("Starting folder sync: ") + Log::path(folder));

    if (!QFileInfo::exists(folder)) co_return;
    // Entries that are no file are the run's too: skipped, counted and named at their turn.
    const QStringList files = _listImageEntries(folder);
    if (files.isEmpty()) co_return;
    const int total = int(files.size());
    Log::info(kTag, QStringLiteral("Found ") + QString::number(total) + QStringLiteral(" image files"));

    // The journal itself, not the holders' lists: they may not have loaded yet. Read in the
    // run's first turn, and the library confirmed as this process's before the first copy.
    LibraryTurn firstTurn = co_await LibraryTurn::take();
    const std::shared_ptr<ImportedPhotoIndex> indexed = co_await ImportedPhotoIndex::fromJournal();
    ImportedPhotoIndex& known = *indexed;
    Log::info(kTag, QStringLiteral("Already imported: ") + QString::number(known.pathCount()) + QStringLiteral(" paths"));
    UnrecordedCopies::recoverInterruptedRuns(known.paths());
    known.expectSources(files);
    if (const std::optional<QString> root = PhotoLibraryService::instance().root()) LibraryLock::ensureConfirmed(*root);

    // Every copy's identifier, noted before the first copy: a run killed between a copy and its
    // record leaves nothing the next run cannot clear away. Leaving this scope (the end, a failure,
    // a consumer that stopped listening) removes the copies no record names.
    QStringList ids;
    ids.reserve(total);
    for (int i = 0; i < total; ++i) ids.append(newIdentifier());
    UnrecordedCopies copies(ids);

    PhotoLibraryService& library = PhotoLibraryService::instance();
    QList<PreparedPhoto> prepared(total);
    RunState run{files, ids, known, copies, pendingPhotos != nullptr};
    endTurn(run, firstTurn);
    QList<LocatedPhoto> located;
    QHash<QString, qsizetype> locatedByPath;
    int skipped = 0;
    QStringList skippedNames;
    int done = 0;
    for (int i = 0; i < total; ++i) {
        const QString file = files.at(i);
        const QString baseName = shownName(file);
        // Progress counts photos done (copied and recorded, or left out), so the bar is full
        // only when the run is: located photos are done once their catch is recorded below.
        SyncProgress record{total, done, baseName, skipped, skippedNames};
        co_yield record;
        // One turn of the event loop per photo, so the progress view paints while EXIF data are
        // read on this thread.
        co_await sleepFor(std::chrono::milliseconds{0});
        for (int ahead = i; ahead < std::min(total, i + kReadAhead); ++ahead) {
            if (!prepared[ahead].prepared) co_await prepareAhead(run, prepared[ahead], ahead);
        }
        PreparedPhoto& photo = prepared[i];

        Log::info(kTag, QStringLiteral("Processing: ") + baseName);
        if (photo.cannotRead) {
            logSkipped(baseName, kNotRead, photo.readError);
            ++skipped;
            skippedNames.append(baseName);
            ++done;
            continue;
        }
        QElapsedTimer exifTimer;
        exifTimer.start();
        std::optional<ExifResult> exif;
        try {
            if (photo.readError) std::rethrow_exception(photo.readError);
            exif = ExifService::interpret(photo.tags, file);
        } catch (...) {
            // A damaged file, or another format behind an image name: kept as a photo without
            // position rather than ending the whole run.
            Log::warn(kTag, QStringLiteral("Could not read EXIF data of ") + baseName +
                                QStringLiteral(", treating it as a photo without position"),
                      std::current_exception());
        }
        photo.tags.clear();
        const qint64 exifMs = photo.readMs + exifTimer.elapsed();
        if (exifMs > kSlowExifMs) {
            Log::warn(kTag, QStringLiteral("Slow EXIF extraction: ") + baseName + QStringLiteral(" took ") +
                                QString::number(exifMs) + QStringLiteral("ms"));
        }

        if (photo.located) {
            if (photo.copyError) {
                try {
                    std::rethrow_exception(photo.copyError);
                } catch (const FileSystemError&) {
                    // This photo's own failure: its group goes on without it.
                }
            }
            LocatedPhoto entry;
            entry.entry = PhotoImportEntry{file, ExifData{GeoPoint{*exif->latitude, *exif->longitude}, exif->dateTime},
                                           std::nullopt};
            entry.known = photo.known;
            entry.relative = photo.relative;
            entry.copy = photo.copy;
            entry.copyError = photo.copyError;
            entry.fallbackDate = photo.fallbackDate;
            entry.generation = photo.generation;
            entry.reused = photo.reused;
            locatedByPath.insert(file, located.size());
            located.append(entry);
            if (photo.known) ++done; // nothing to copy or record
            continue;
        }
        ++done; // a photo without position is done with its pending record (or without one)
        if (!pendingPhotos) continue;
        if (photo.known) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + baseName);
            continue;
        }
        // Only a failed copy is this photo's own fault; any other error (no library) ends the run.
        bool copiedPending = true;
        try {
            if (photo.copyError) std::rethrow_exception(photo.copyError);
            co_await library.awaitCopy(photo.copy, file, photo.relative);
        } catch (const FileSystemError&) {
            logSkipped(baseName, kNotCopied, std::current_exception());
            copiedPending = false;
        }
        if (!copiedPending) {
            ++skipped;
            skippedNames.append(baseName);
            continue;
        }
        LibraryTurn turn = co_await takeTurn(run);
        if (photo.generation != known.generation()) {
            // Someone else wrote since this photo was looked at: is it a record's by now?
            const std::optional<QString> recorded = co_await known.findRecorded(file);
            if (recorded) {
                Log::info(kTag, QStringLiteral("Skipping ") + baseName + QStringLiteral(": it was imported meanwhile"));
                endTurn(run, turn);
                continue;
            }
            co_await copyAgainIfGone(run, file, photo.relative, photo.reused, ids.at(i), PhotoLibraryService::pendingFolder());
        }
        Log::info(kTag, QStringLiteral("No GPS in ") + baseName + QStringLiteral(", saving as pending"));
        auto pending = std::make_shared<PendingPhoto>();
        pending->id = ids.at(i);
        pending->imagePath = photo.relative;
        pending->date = exif ? exif->dateTime : std::nullopt;
        copies.confirmLibrary();
        co_await pendingPhotos->addPendingPhoto(pending);
        copies.recorded(photo.relative);
        endTurn(run, turn);
    }

    QList<PhotoImportEntry> entries;
    for (const LocatedPhoto& photo : std::as_const(located)) entries.append(photo.entry);
    // The catches of this folder's photos, new or imported before: each needs its day's trip.
    QList<CatchPtr> folderCatches;
    int saved = 0;
    const QList<QList<PhotoImportEntry>> groups = groupPhotosByProximity(entries);
    for (const QList<PhotoImportEntry>& group : groups) {
        QList<LocatedPhoto*> photos;
        for (const PhotoImportEntry& entry : group) photos.append(&located[locatedByPath.value(entry.path)]);

        // Each copy is on the disk before the record that names it is committed. A photo whose
        // copy failed leaves the group; the others still make (or join) the catch.
        QSet<const LocatedPhoto*> failed;
        for (LocatedPhoto* photo : std::as_const(photos)) {
            if (photo->known) continue;
            SyncProgress copying{total, done, shownName(photo->entry.path), skipped, skippedNames};
            co_yield copying;
            // One turn of the event loop per photo here too: a copy that is already finished is
            // taken without one.
            co_await sleepFor(std::chrono::milliseconds{0});
            bool copiedOne = true;
            try {
                if (photo->copyError) std::rethrow_exception(photo->copyError);
                co_await library.awaitCopy(photo->copy, photo->entry.path, photo->relative);
            } catch (const FileSystemError&) {
                logSkipped(shownName(photo->entry.path), kNotCopied, std::current_exception());
                copiedOne = false;
            }
            if (!copiedOne) {
                ++skipped;
                skippedNames.append(shownName(photo->entry.path));
                ++done;
                failed.insert(photo);
            }
        }

        // The group's place is decided in the run's turn, on the journal as it is now: a photo
        // that became a record's meanwhile is known, one whose record went is left alone (the
        // angler removed it), and the catch it joins is the one stored now, edits and all.
        LibraryTurn turn = co_await takeTurn(run);
        GroupPlacement placement;
        QStringList paths;
        int fresh = 0;
        for (LocatedPhoto* photo : std::as_const(photos)) {
            if (failed.contains(photo)) continue;
            if (photo->generation != known.generation()) {
                photo->generation = known.generation();
                if (photo->known && !known.paths().contains(*photo->known)) {
                    photo->known = co_await known.findRecorded(photo->entry.path);
                    if (!photo->known) {
                        Log::info(kTag, QStringLiteral("Leaving ") + shownName(photo->entry.path) +
                                            QStringLiteral(" out: its record was removed meanwhile"));
                        continue;
                    }
                } else if (!photo->known) {
                    if (const std::optional<QString> recorded = co_await known.findRecorded(photo->entry.path)) {
                        Log::info(kTag, shownName(photo->entry.path) + QStringLiteral(" was imported meanwhile"));
                        photo->known = recorded;
                        ++done;
                    } else {
                        const DateTime date = photo->entry.exif->dateTime.value_or(photo->fallbackDate);
                        co_await copyAgainIfGone(run, photo->entry.path, photo->relative, photo->reused,
                                                 ids.at(files.indexOf(photo->entry.path)),
                                                 PhotoLibraryService::datedFolder(date));
                    }
                }
            }
            placement.add(photo->known);
            if (photo->known) {
                if (!placement.holder) placement.holder = known.catchHolding(*photo->known);
                continue;
            }
            ++fresh;
            paths.append(photo->relative);
        }
        if (fresh == 0) {
            if (failed.isEmpty()) Log::info(kTag, QStringLiteral("Skipping already imported group"));
            if (placement.holder) appendCatchOnce(folderCatches, placement.holder);
            endTurn(run, turn);
            continue;
        }
        QList<const LocatedPhoto*> copied;
        for (const LocatedPhoto* photo : std::as_const(photos)) {
            if (!failed.contains(photo) && !photo->known && paths.contains(photo->relative)) copied.append(photo);
        }

        const LocatedPhoto& first = *copied.first();
        const GeoPoint position = first.entry.exif->location;
        // Nothing more is written once another process holds the library.
        copies.confirmLibrary();
        CatchPtr record;
        if (placement.holder) {
            // Photos that group with photos imported before join their catch.
            Log::info(kTag, QStringLiteral("Adding ") + QString::number(copied.size()) +
                                QStringLiteral(" new photos to catch ") + placement.holder->id);
            record = std::make_shared<Catch>(*placement.holder);
            record->imagePaths = pathsInCaptureOrder(placement.holder->imagePaths, placement.known, paths);
            co_await catches.updateCatch(record);
        } else {
            Log::info(kTag, QStringLiteral("GPS found in ") + shownName(first.entry.path) + QStringLiteral(": ") +
                                shortestNumberText(position.latitude) + QLatin1Char(',') +
                                shortestNumberText(position.longitude) + QStringLiteral(" (group of ") +
                                QString::number(copied.size()) + QLatin1Char(')'));
            record = std::make_shared<Catch>();
            record->id = newIdentifier();
            record->title = titleFromFilename(shownName(first.entry.path));
            record->latitude = position.latitude;
            record->longitude = position.longitude;
            record->date = first.entry.exif->dateTime.value_or(first.fallbackDate);
            record->imagePaths = paths;
            co_await catches.addCatch(record);
        }
        copies.recorded(paths);
        known.noteCatch(record);
        endTurn(run, turn);
        appendCatchOnce(folderCatches, record);
        ++saved;
        done += int(copied.size());
    }

    if (trips && !folderCatches.isEmpty()) {
        copies.confirmLibrary();
        QElapsedTimer tripTimer;
        tripTimer.start();
        QSet<qint64> daysSeen;
        QList<FishingTripPtr> needWeather;
        for (const CatchPtr& record : std::as_const(folderCatches)) {
            const DateTime day = normalizeDate(record->date);
            if (daysSeen.contains(day.microsecondsSinceEpoch())) continue;
            daysSeen.insert(day.microsecondsSinceEpoch());
            FishingTripPtr trip;
            try {
                trip = co_await trips->ensureTripForDate(record->date, record->latitude, record->longitude);
            } catch (const ValidationException& refused) {
                // A camera with a wrong clock dates a photo after today: that one day goes without
                // a trip; the other days still get theirs and their weather.
                Log::warn(kTag, QStringLiteral("Trip refused for ") + day.toString() + QStringLiteral(", skipping that day"),
                          refused);
                continue;
            }
            Log::info(kTag, QStringLiteral("Created trip for ") + day.toString());
            if (!hasWeather(*trip)) needWeather.append(trip);
        }

        co_await fetchWeatherInChunks(*trips, needWeather);
        Log::info(kTag, QStringLiteral("Trip/weather phase: ") + QString::number(daysSeen.size()) +
                            QStringLiteral(" trips in ") + QString::number(tripTimer.elapsed()) + QStringLiteral("ms"));
    }

    co_await cleanUpRemovedCopies();

    if (skipped > 0) {
        Log::warn(kTag, QStringLiteral("Could not read or copy ") + QString::number(skipped) +
                            (skipped == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
                            QStringLiteral("; the next sync tries again"));
    }
    Log::info(kTag, QStringLiteral("Sync finished in ") + QString::number(runTimer.elapsed()) +
                        QStringLiteral("ms \u2014 ") + QString::number(saved) + QStringLiteral(" catches, ") +
                        QString::number(total - saved) + QStringLiteral(" skipped/pending"));
    SyncProgress last{total, total, QString(), skipped, skippedNames};
    co_yield last;
}

} // namespace tarnwick
