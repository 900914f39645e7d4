#include "providers/catch_import_service.h"

#include "core/async/async.h"
#include "domain/photo_grouping.h"
#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "platform/platform.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "providers/sync_provider.h"
#include "providers/trip_weather.h"
#include "services/exif_service.h"
#include "services/imported_photo_index.h"
#include "services/library_lock.h"
#include "services/library_runs.h"
#include "services/photo_library_service.h"
#include "utils/date_utils.h"
#include "utils/identifiers.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QSet>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("CatchImportService");
constexpr int kErrorSnackBarMs = 5000;

QString plural(int count, const QString& singular, const QString& suffix) {
    return QString::number(count) + singular + (count == 1 ? QString() : suffix);
}

bool isFileSystemError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The import's turns at the library: each step decides and writes in one, on the journal as it
// is now (read again when anyone else had a turn since the import's last one).
struct ImportTurns {
    ImportedPhotoIndex& known;
    quint64 seen = ~quint64(0);

    QCoro::Task<LibraryTurn> take() {
        LibraryTurn turn = co_await LibraryTurn::take();
        if (LibraryTurn::changes() != seen) co_await known.reloadJournal();
        co_return std::move(turn);
    }
    void end(LibraryTurn& turn) {
        turn.release();
        seen = LibraryTurn::changes();
    }
};

// Not one copy (nor the note of the import's copies) into a library another process holds now.
void confirmLibraryBeforeCopies() {
    if (const std::optional<QString> root = PhotoLibraryService::instance().root()) LibraryLock::ensureConfirmed(*root);
}

} // namespace

QString notReadSummary(const QStringList& names) {
    constexpr qsizetype kNamesShown = 3;
    QString text = plural(int(names.size()), QStringLiteral(" photo"), QStringLiteral("s")) +
                   QStringLiteral(" could not be read: ") + names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown) {
        text += QStringLiteral(" and ") + QString::number(names.size() - kNamesShown) + QStringLiteral(" more");
    }
    return text;
}

QString batchImportSummary(int catches, int photos, int pending, int failed, const QStringList& notRead) {
    QString saved = plural(catches, QStringLiteral(" catch"), QStringLiteral("es")) + QStringLiteral(" saved");
    if (catches < photos) saved += QStringLiteral(" (") + QString::number(photos) + QStringLiteral(" photos)");
    QStringList parts{saved};
    if (pending > 0) parts.append(QString::number(pending) + QStringLiteral(" pending"));
    if (failed > 0) parts.append(QString::number(failed) + QStringLiteral(" failed"));
    QString text = parts.join(QStringLiteral(", "));
    if (!notRead.isEmpty()) text += QStringLiteral("; ") + notReadSummary(notRead);
    return text;
}

QString photosWithoutGpsText(int count) {
    return plural(count, QStringLiteral(" photo"), QStringLiteral("s")) + QStringLiteral(" ha") +
           (count == 1 ? QStringLiteral("s") : QStringLiteral("ve")) +
           QStringLiteral(" no GPS data.\n\nPick a location for them, or save as pending?");
}

QCoro::Task<void> importCatchFolder(CatchImportPage& page) {
    const std::shared_ptr<platform::FolderPicker> picker = platform::services().folderPicker;
    if (!picker) throw StateError(QStringLiteral("No folder picker"));
    const std::optional<QString> folder = co_await picker->pickFolder(QString());
    if (!folder) co_return;

    ProviderContainer& state = page.state();
    SyncNotifier& sync = state.notifier(syncProvider);
    CatchNotifier& catches = state.notifier(catchProvider);
    PendingPhotoNotifier& pendingPhotos = state.notifier(pendingPhotoProvider);
    FishingTripNotifier& trips = state.notifier(fishingTripProvider);
    spawn(sync.startSync(catches, *folder, &pendingPhotos, &trips), kTag);
}

QCoro::Task<bool> importCatchPhoto(CatchImportPage& page) {
    QStringList picked;
    try {
        const std::shared_ptr<platform::ImagePicker> picker = platform::services().imagePicker;
        if (!picker) throw StateError(QStringLiteral("No image picker"));
        picked = co_await picker->pickImages();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::error(kTag, QStringLiteral("Could not open picker"), error);
        if (page.isShown()) page.showSnackBar(QStringLiteral("Could not open picker: ") + errorText(error), kErrorSnackBarMs);
        co_return false;
    }
    if (picked.isEmpty()) co_return false;

    QList<PhotoImportEntry> entries;
    // The picked files that cannot be read at all (gone, refused, or no regular file: a FIFO or a
    // device is never opened in a way that waits): neither asked about nor copied, and named in
    // the report.
    QStringList notRead;
    for (const QString& path : picked) {
        try {
            const ExifResult exif = co_await ExifService::extractAll(path);
            if (exif.latitude && exif.longitude) {
                entries.append(PhotoImportEntry{path, ExifData{GeoPoint{*exif.latitude, *exif.longitude}, exif.dateTime},
                                                std::nullopt});
            } else {
                entries.append(PhotoImportEntry{path, std::nullopt, exif.dateTime});
            }
        } catch (const FileSystemError&) {
            Log::error(kTag, QStringLiteral("EXIF extraction failed: ") + Log::path(path), std::current_exception());
            notRead.append(QFileInfo(path).fileName());
        } catch (const NotAnImageError&) {
            // No image at all behind the name: named like a photo that cannot be read.
            Log::error(kTag, QStringLiteral("EXIF extraction failed: ") + Log::path(path), std::current_exception());
            notRead.append(QFileInfo(path).fileName());
        } catch (...) {
            Log::error(kTag, QStringLiteral("EXIF extraction failed: ") + Log::path(path), std::current_exception());
            entries.append(PhotoImportEntry{path, std::nullopt, std::nullopt});
        }
    }

    Log::info(kTag, QStringLiteral("Importing ") + QString::number(entries.size()) + QStringLiteral(" photos"));
    QList<PhotoImportEntry> located;
    QList<PhotoImportEntry> withoutPosition;
    for (const PhotoImportEntry& entry : entries) (entry.exif ? located : withoutPosition).append(entry);

    if (!page.isShown()) co_return false;
    if (entries.isEmpty()) {
        page.showSnackBar(notReadSummary(notRead));
        co_return false;
    }

    if (!withoutPosition.isEmpty() && page.isShown()) {
        ConfirmRequest question;
        question.title = QStringLiteral("Photos without GPS");
        question.text = photosWithoutGpsText(int(withoutPosition.size()));
        question.cancelLabel = QStringLiteral("Save as Pending");
        question.confirmLabel = QStringLiteral("Pick Location");
        question.confirmKind = QStringLiteral("filled");
        const std::optional<bool> answer = co_await page.confirm(question);
        if (answer.value_or(false) && page.isShown()) {
            const std::optional<GeoPoint> point = co_await page.pickLocation();
            if (point) {
                for (const PhotoImportEntry& entry : withoutPosition) {
                    located.append(PhotoImportEntry{entry.path, ExifData{*point, entry.date}, entry.date});
                }
                withoutPosition.clear();
            }
        }
    }

    LibraryTurn firstTurn = co_await LibraryTurn::take();
    const std::shared_ptr<ImportedPhotoIndex> known = co_await ImportedPhotoIndex::fromJournal();
    UnrecordedCopies::recoverInterruptedRuns(known->paths());
    confirmLibraryBeforeCopies();
    QStringList ids;
    for (qsizetype i = 0; i < withoutPosition.size(); ++i) ids.append(newIdentifier());
    // Noted before the first copy; leaving this scope removes the copies no record names.
    UnrecordedCopies copies(ids);
    ImportTurns turns{*known};
    turns.end(firstTurn);
    int pendingCount = 0;
    for (qsizetype i = 0; i < withoutPosition.size(); ++i) {
        const PhotoImportEntry& entry = withoutPosition.at(i);
        try {
            PendingPhotoNotifier& pendingPhotos = page.state().notifier(pendingPhotoProvider);
            LibraryTurn turn = co_await turns.take();
            const bool alreadyImported = co_await known->contains(entry.path);
            if (alreadyImported) {
                Log::info(kTag, QStringLiteral("Skipping already imported: ") + QFileInfo(entry.path).fileName());
                continue;
            }
            const QString id = ids.at(i);
            // A removed pending photo's copy of this very photo: named again, not copied again.
            std::optional<QString> kept = co_await known->findReusable(entry.path, PhotoLibraryService::pendingFolder());
            QString relative;
            if (kept) {
                relative = *kept;
                copies.reused(relative);
            } else {
                copies.confirmLibrary();
                relative = co_await PhotoLibraryService::instance().importPendingPhoto(entry.path, id);
                copies.copyStarted(relative);
            }
            auto photo = std::make_shared<PendingPhoto>();
            photo->id = id;
            photo->imagePath = relative;
            photo->date = entry.date;
            copies.confirmLibrary();
            co_await pendingPhotos.addPendingPhoto(photo);
            copies.recorded(relative);
            if (!kept) known->addCopy(relative, entry.path);
            turns.end(turn);
            Log::info(kTag, QStringLiteral("Saved pending photo: ") + Log::path(entry.path));
            ++pendingCount;
        } catch (const LibraryWriteError&) {
            throw; // no photo can go into this library: the import ends, and says why
        } catch (const LibraryLostError&) {
            throw; // another process holds the library now
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Log::error(kTag, QStringLiteral("Failed to save pending photo: ") + Log::path(entry.path), error);
            if (isFileSystemError(error)) notRead.append(QFileInfo(entry.path).fileName());
            if (page.isShown()) {
                page.showSnackBar(QStringLiteral("Failed to save pending photo: ") + errorText(error), kErrorSnackBarMs);
            }
        }
    }

    if (!located.isEmpty()) {
        const bool saved = co_await _batchImportPhotos(page, located, pendingCount, known, notRead);
        co_return saved;
    }
    co_await RawSyncService::cleanUpRemovedCopies();
    if (page.isShown()) {
        QString text = plural(pendingCount, QStringLiteral(" photo"), QStringLiteral("s")) +
                       QStringLiteral(" saved as pending (no GPS)");
        if (!notRead.isEmpty()) text += QStringLiteral("; ") + notReadSummary(notRead);
        page.showSnackBar(text);
    }
    co_return false;
}

QCoro::Task<bool> _batchImportPhotos(CatchImportPage& page, QList<PhotoImportEntry> entries, int pendingCount,
                                     std::shared_ptr<ImportedPhotoIndex> known, QStringList notRead) {
    // Read through the page: once it is gone this fails before any photo is copied.
    ProviderContainer& state = page.state();
    CatchNotifier& catches = state.notifier(catchProvider);
    FishingTripNotifier& trips = state.notifier(fishingTripProvider);
    LibraryTurn firstTurn = co_await LibraryTurn::take();
    if (!known) known = co_await ImportedPhotoIndex::fromJournal();
    else co_await known->reloadJournal();

    UnrecordedCopies::recoverInterruptedRuns(known->paths());
    confirmLibraryBeforeCopies();
    QStringList ids;
    for (qsizetype i = 0; i < entries.size(); ++i) ids.append(newIdentifier());
    // Noted before the first copy; leaving this scope removes the copies no record names (those
    // of a failed group too).
    UnrecordedCopies copies(ids);
    ImportTurns turns{*known};
    turns.end(firstTurn);
    qsizetype nextId = 0;

    PhotoLibraryService& library = PhotoLibraryService::instance();
    // The catches of these photos, new or imported before: each needs its day's trip.
    QList<CatchPtr> photoCatches;
    int saved = 0;
    int photosSaved = 0;
    int failedGroups = 0;
    const QList<QList<PhotoImportEntry>> groups = groupPhotosByProximity(entries);
    for (const QList<PhotoImportEntry>& group : groups) {
        try {
            // The whole group in one turn: what is known, which kept copy is named again, the
            // copies and the record.
            LibraryTurn turn = co_await turns.take();
            GroupPlacement placement;
            QList<PhotoImportEntry> fresh;
            for (const PhotoImportEntry& entry : group) {
                const std::optional<QString> path = co_await known->find(entry.path);
                if (!path) fresh.append(entry);
                placement.add(path);
                if (path && !placement.holder) placement.holder = known->catchHolding(*path);
            }
            if (fresh.isEmpty()) {
                Log::info(kTag, QStringLiteral("Skipping already imported group"));
                if (placement.holder) appendCatchOnce(photoCatches, placement.holder);
                continue;
            }

            const DateTime fallbackDate = placement.holder ? placement.holder->date
                                                           : fresh.first().exif->dateTime.value_or(DateTime::now());
            // A photo that cannot be copied leaves the group (and is named in the report); the
            // others still make the catch, whose identifier is that of its first copy.
            QStringList paths;
            QList<PhotoImportEntry> copied;
            QList<qsizetype> failed;
            QString catchId;
            for (qsizetype k = 0; k < fresh.size(); ++k) {
                const PhotoImportEntry& entry = fresh.at(k);
                const QString id = ids.at(nextId++);
                // The same photo picked twice (under two names): one copy, in the catch once.
                bool twin = false;
                if (k > 0) twin = co_await known->contains(entry.path);
                if (twin) {
                    Log::info(kTag, QStringLiteral("Skipping a second file of the same photo: ") +
                                        QFileInfo(entry.path).fileName());
                    failed.append(k);
                    continue;
                }
                const DateTime date = entry.exif->dateTime.value_or(fallbackDate);
                // A removed catch's copy of this very photo, still kept for its Undo: named
                // again instead of copied a second time. The catch still gets an identifier of
                // its own: the copy's name is that of the catch it was first made for.
                std::optional<QString> relative =
                    co_await known->findReusable(entry.path, PhotoLibraryService::datedFolder(date));
                // A pending photo's kept copy serves a catch as well (a placed photo's catch names one).
                if (!relative) relative = co_await known->findReusable(entry.path, PhotoLibraryService::pendingFolder());
                if (relative) {
                    copies.reused(*relative);
                } else {
                    try {
                        copies.confirmLibrary();
                        relative = co_await library.importPhoto(entry.path, date, id);
                    } catch (const FileSystemError& error) {
                        Log::warn(kTag, QStringLiteral("Skipped ") + QFileInfo(entry.path).fileName() +
                                            QStringLiteral(": it could not be copied into the library"),
                                  error);
                        notRead.append(QFileInfo(entry.path).fileName());
                        failed.append(k);
                        continue;
                    }
                    copies.copyStarted(*relative);
                    // Known from now on, so a second file of this photo finds it.
                    known->addCopy(*relative, entry.path);
                }
                if (catchId.isEmpty()) catchId = id;
                paths.append(*relative);
                copied.append(entry);
            }
            placement.dropFresh(failed);
            if (copied.isEmpty()) {
                if (placement.holder) appendCatchOnce(photoCatches, placement.holder);
                continue;
            }
            const PhotoImportEntry& first = copied.first();
            const DateTime catchDate = placement.holder ? placement.holder->date
                                                        : first.exif->dateTime.value_or(fallbackDate);
            copies.confirmLibrary();
            CatchPtr record;
            if (placement.holder) {
                // Photos that group with photos imported before join their catch.
                record = std::make_shared<Catch>(*placement.holder);
                record->imagePaths = pathsInCaptureOrder(placement.holder->imagePaths, placement.known, paths);
                co_await catches.updateCatch(record);
            } else {
                record = std::make_shared<Catch>();
                record->id = catchId;
                record->title = RawSyncService::titleFromFilename(QFileInfo(first.path).fileName());
                record->latitude = first.exif->location.latitude;
                record->longitude = first.exif->location.longitude;
                record->date = catchDate;
                record->imagePaths = paths;
                co_await catches.addCatch(record);
            }
            copies.recorded(paths);
            known->noteCatch(record);
            turns.end(turn);
            appendCatchOnce(photoCatches, record);
            ++saved;
            photosSaved += int(copied.size());
        } catch (const LibraryWriteError&) {
            throw; // no group can go into this library: the import ends, and says why
        } catch (const LibraryLostError&) {
            throw; // another process holds the library now
        } catch (...) {
            Log::error(kTag, QStringLiteral("Failed to import photo group"), std::current_exception());
            ++failedGroups;
        }
    }
    Log::info(kTag, QStringLiteral("Batch imported ") + QString::number(saved) + QStringLiteral(" catches from ") +
                        QString::number(photosSaved) + QStringLiteral(" photos"));

    if (!photoCatches.isEmpty()) copies.confirmLibrary();
    QSet<qint64> daysSeen;
    QList<FishingTripPtr> needWeather;
    for (const CatchPtr& record : std::as_const(photoCatches)) {
        const qint64 day = normalizeDate(record->date).microsecondsSinceEpoch();
        if (daysSeen.contains(day)) continue;
        daysSeen.insert(day);
        const FishingTripPtr trip = co_await trips.ensureTripForDate(record->date, record->latitude, record->longitude);
        if (!hasWeather(*trip)) needWeather.append(trip);
    }
    co_await fetchWeatherInChunks(trips, needWeather);
    co_await RawSyncService::cleanUpRemovedCopies();

    if (page.isShown()) page.showSnackBar(batchImportSummary(saved, photosSaved, pendingCount, failedGroups, notRead));
    co_return saved > 0;
}

} // namespace tarnwick
