/*
 * Passes reads and writes of records on to the DAOs of one held JournalDatabase, adding
 * validation, identifiers and log lines. configure comes first: it takes the library lock, swaps
 * the database, installs the write guard, runs the legacy import and then remembers the data
 * version; a failure after the lock is taken leaves no library configured. Saves validate catches
 * and trips, fill in a missing id and only then look for a database, whereas reads and deletes
 * look for it first. Changes that span several tables run in one transaction.
 */
#include "services/database_service.h"

#include "core/number_text.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "exceptions/exceptions.h"
#include "services/legacy_journal_import.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "utils/date_utils.h"
#include "utils/identifiers.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QPair>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("DatabaseService");

// For the root "/a" this gives "/a/Tarnwick", so the journal is "/a/Tarnwick/journal.db".
// configure and the legacy import share it and so work on the same folder.
QString appFolderOf(const QString& root) {
    return root + QStringLiteral("/Tarnwick");
}

// Throws one exception that carries all the problems, so a form can show them together; an empty
// list returns without effect. Each problem is also logged under its field key.
void reportProblems(const QString& prefix, const QList<QPair<QString, QString>>& problems, const QString& exceptionMessage) {
    if (problems.isEmpty())
        return;
    QList<ValidationException::Problem> refused;
    for (const auto& [key, message] : problems) {
        Log::warn(kTag, prefix + key + QStringLiteral(" \u2014 ") + message);
        refused.append({key, message});
    }
    throw ValidationException(exceptionMessage, refused);
}

} // namespace

DatabaseService& DatabaseService::instance() {
    static DatabaseService service;
    return service;
}

// Constructor and destructor are defined here because the header only forward-declares
// JournalDatabase, and the unique_ptr needs the complete type to destroy it.
DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService() = default;

bool DatabaseService::journalChangedElsewhere() {
    if (!m_database) return false;
    std::optional<qint64> now;
    try {
        // Between two readings on one connection this number changes only when another connection
        // has committed, so this store's own saves do not count as a change.
        const std::optional<SqlRow> row = m_database->sql().selectSingleOrNone(QStringLiteral("PRAGMA data_version"));
        if (row && row->size() > 0) now = row->values().at(0).toInt64();
    } catch (...) {
        Log::warn(kTag, QStringLiteral("Could not tell whether the journal changed elsewhere"), std::current_exception());
        // The remembered number is kept, so a change missed now is still reported by the next
        // reading that succeeds.
        return false;
    }
    // Needs two readings to compare. With 3 remembered, reading 3 gives false and reading 4 gives
    // true; 4 is then remembered, so one change is reported once.
    const bool changed = m_dataVersion && now && *now != *m_dataVersion;
    m_dataVersion = now;
    return changed;
}

// Leaves the lock and the root alone. Callers replace or reset those afterwards, so the library is
// still held while its database closes.
void DatabaseService::closeDatabase() {
    if (m_database) {
        m_database->close();
        m_database.reset();
    }
}

QCoro::Task<void> DatabaseService::configure(QString libraryRoot) {
    if (m_database && m_libraryRoot == libraryRoot)
        co_return;
    // The library is taken before anything of it, or of the one held now, is touched: a library
    // open in another window leaves this store as it was.
    std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(libraryRoot);
    closeDatabase();
    // Gives up this store's hold on the former library's lock, which is why its database was
    // closed just before.
    m_lock = std::move(lock);
    m_libraryRoot = libraryRoot;
    std::exception_ptr failure;
    try {
        const QString appFolder = appFolderOf(libraryRoot);
        m_database = JournalDatabase::forPath(appFolder + QStringLiteral("/journal.db"));
        // Every write of the journal first confirms that the library is still this process's.
        m_database->sql().setWriteGuard(LibraryLock::writeGuard(m_lock));
        Log::info(kTag, QStringLiteral("Configured with path: ") + Log::path(libraryRoot));
        // Runs after the write guard is installed, so the import's writes are guarded too. A
        // failing import is handled inside, but an error while reading or writing the marker comes
        // back here and fails the configure.
        co_await _migrateLegacyJsonIfPresent(libraryRoot);
        // A number read from the former database means nothing for this one. With it forgotten,
        // the call below only remembers, and because it follows the import it starts from the
        // journal as the import left it.
        m_dataVersion.reset();
        journalChangedElsewhere();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A held but broken database would make the next configure of this root return at once.
        closeDatabase();
        m_libraryRoot.reset();
        // Let go only after the database is closed. The rethrow comes last so that the caller
        // finds the store already without a library.
        m_lock.reset();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> DatabaseService::_migrateLegacyJsonIfPresent(QString libraryRoot) {
    if (!m_database)
        co_return;
    // Reset before the marker is checked, so a journal imported earlier reports 0 and not the
    // count of the library held before.
    m_quarantinedCount = 0;
    JournalDatabase& db = *m_database;
    const QString key = QLatin1String(LegacyJournalImport::kMarkerKey);
    const QString done = QLatin1String(LegacyJournalImport::kMarkerDone);
    if (db.getMigrationState(key) == done)
        co_return;
    const QString appFolder = appFolderOf(libraryRoot);
    // Without a "data" folder there is nothing to import. The marker is set all the same, so later
    // runs stop at the check above, even if such a folder appears afterwards.
    if (!QFileInfo(appFolder + QStringLiteral("/data")).isDir()) {
        db.setMigrationState(key, done);
        co_return;
    }
    // A failure is logged and goes no further, so the journal stays open for use. This method sets
    // no marker on this path, and the import is tried again as long as the marker does not read
    // done.
    try {
        LegacyJournalImport(db, appFolder, m_quarantinedCount).run();
    } catch (...) {
        Log::error(kTag, QStringLiteral("JSON \u2192 SQLite migration failed; will retry next launch"), std::current_exception());
    }
}

void DatabaseService::_validateCatch(const Catch& c) {
    QList<QPair<QString, QString>> problems;
    // The ends of the range are valid: 90 passes and 90.5 is refused. The checks do not stop at
    // the first problem, so a catch with a bad latitude and a bad longitude reports both.
    if (c.latitude < -90 || c.latitude > 90)
        problems.append({QStringLiteral("latitude"), QStringLiteral("Latitude must be between -90 and 90, got ") + shortestNumberText(c.latitude)});
    if (c.longitude < -180 || c.longitude > 180)
        problems.append({QStringLiteral("longitude"),
                         QStringLiteral("Longitude must be between -180 and 180, got ") + shortestNumberText(c.longitude)});
    // An absent weight or length is not checked. The limits themselves are refused: 499999 g
    // passes and 500000 g does not, and likewise 4999 mm and 5000 mm.
    if (c.weightGrams && *c.weightGrams >= 500000)
        problems.append({QStringLiteral("weightGrams"), QStringLiteral("Weight must be under 500kg (500000g), got ") +
                                                            shortestNumberText(*c.weightGrams) + QStringLiteral("g")});
    if (c.lengthMm && *c.lengthMm >= 5000)
        problems.append({QStringLiteral("lengthMm"),
                         QStringLiteral("Length must be under 5m (5000mm), got ") + shortestNumberText(*c.lengthMm) + QStringLiteral("mm")});
    reportProblems(QStringLiteral("Catch validation: "), problems, QStringLiteral("Invalid catch data"));
}

void DatabaseService::_validateTrip(const FishingTrip& t) const {
    // Tomorrow by the calendar: now + 24 h would be the day after tomorrow in the last hour before a
    // spring-forward midnight and let a trip of tomorrow through.
    const DateTime startOfTomorrow = normalizeDate(DateTime::now()).addDays(1);
    // The limit itself is already refused: when tomorrow starts at 11 May 00:00, a trip of 10 May
    // 23:30 passes and one of 11 May 00:00 does not.
    QList<QPair<QString, QString>> problems;
    if (!t.date.isBefore(startOfTomorrow))
        problems.append({QStringLiteral("date"), QStringLiteral("Trip date must not be in the future, got ") + t.date.toIso8601String()});
    reportProblems(QStringLiteral("Trip validation: "), problems, QStringLiteral("Invalid trip data"));
}

QCoro::Task<QList<CatchPtr>> DatabaseService::getAllCatches() {
    if (!m_database)
        co_return QList<CatchPtr>{};
    co_return m_database->catchesDao().getAll();
}

QCoro::Task<void> DatabaseService::saveCatch(CatchPtr record) {
    // Checked before the id is filled in, so a refused record comes back unchanged.
    _validateCatch(*record);
    // Written to the record the caller shares, so the new id is visible there afterwards, also
    // when no library is configured and nothing is stored.
    if (record->id.isEmpty())
        record->id = newIdentifier();
    if (!m_database)
        co_return;
    m_database->catchesDao().upsert(*record);
    Log::info(kTag, QStringLiteral("Saved catch ") + record->id);
}

QCoro::Task<void> DatabaseService::deleteCatch(QString id) {
    if (!m_database)
        co_return;
    m_database->catchesDao().deleteById(id);
    // Says that the delete ran, not that a row with this id existed.
    Log::info(kTag, QStringLiteral("Deleted catch ") + id);
}

QCoro::Task<QList<FishingTripPtr>> DatabaseService::getAllTrips() {
    if (!m_database)
        co_return QList<FishingTripPtr>{};
    co_return m_database->tripsDao().getAll();
}

QCoro::Task<FishingTripPtr> DatabaseService::getTripByDate(DateTime date) {
    if (!m_database)
        co_return FishingTripPtr{};
    co_return m_database->tripsDao().getByDate(date);
}

QCoro::Task<void> DatabaseService::saveTrip(FishingTripPtr record) {
    // As in saveCatch, the check comes before the id and applies without a library too.
    _validateTrip(*record);
    if (record->id.isEmpty())
        record->id = newIdentifier();
    if (!m_database)
        co_return;
    m_database->tripsDao().upsert(*record);
    Log::info(kTag, QStringLiteral("Saved trip ") + record->id);
}

QCoro::Task<void> DatabaseService::deleteTrip(QString id) {
    if (!m_database)
        co_return;
    m_database->tripsDao().deleteById(id);
    Log::info(kTag, QStringLiteral("Deleted trip ") + id);
}

QCoro::Task<QList<PendingPhotoPtr>> DatabaseService::getAllPendingPhotos() {
    if (!m_database)
        co_return QList<PendingPhotoPtr>{};
    co_return m_database->pendingPhotosDao().getAll();
}

QCoro::Task<void> DatabaseService::savePendingPhoto(PendingPhotoPtr record) {
    // Pending photos are not validated; a missing id is the one thing changed on the record.
    if (record->id.isEmpty())
        record->id = newIdentifier();
    if (!m_database)
        co_return;
    m_database->pendingPhotosDao().upsert(*record);
    Log::info(kTag, QStringLiteral("Saved pending photo ") + record->id);
}

QCoro::Task<void> DatabaseService::deletePendingPhoto(QString id) {
    if (!m_database)
        co_return;
    m_database->pendingPhotosDao().deleteById(id);
    Log::info(kTag, QStringLiteral("Deleted pending photo ") + id);
}

QCoro::Task<void> DatabaseService::saveCatchInPlaceOf(QStringList replacedIds, QStringList replacedPendingIds,
                                                      CatchPtr record) {
    _validateCatch(*record);
    if (record->id.isEmpty())
        record->id = newIdentifier();
    if (!m_database)
        co_return;
    JournalDatabase& db = *m_database;
    // The deletes come before the upsert, so the record may carry one of the replaced ids: with
    // "a" and "b" replaced by a catch "a", both rows go and "a" is written anew. In the other
    // order it would be deleted again.
    db.transaction([&] {
        for (const QString& id : replacedIds) db.catchesDao().deleteById(id);
        for (const QString& id : replacedPendingIds) db.pendingPhotosDao().deleteById(id);
        db.catchesDao().upsert(*record);
    });
    // Logged after the transaction, so one that throws leaves no lines about deletions that did
    // not last.
    for (const QString& id : replacedIds) Log::info(kTag, QStringLiteral("Deleted catch ") + id);
    for (const QString& id : replacedPendingIds) Log::info(kTag, QStringLiteral("Deleted pending photo ") + id);
    Log::info(kTag, QStringLiteral("Saved catch ") + record->id);
}

QCoro::Task<QList<PoiPtr>> DatabaseService::getPoisForVenue(QString venueName) {
    if (!m_database)
        co_return QList<PoiPtr>{};
    co_return m_database->poisDao().getByVenueName(venueName);
}

QCoro::Task<bool> DatabaseService::isPoiTagCarried(QString tag) {
    if (!m_database)
        co_return false;
    co_return m_database->poisDao().anyCarriesTag(tag);
}

QCoro::Task<void> DatabaseService::savePoi(PoiPtr record) {
    // No validation here either; callers that need limits on a point of interest must check them
    // beforehand.
    if (record->id.isEmpty())
        record->id = newIdentifier();
    if (!m_database)
        co_return;
    m_database->poisDao().upsert(*record);
    Log::info(kTag, QStringLiteral("Saved POI ") + record->id);
}

QCoro::Task<void> DatabaseService::deletePoi(QString id) {
    if (!m_database)
        co_return;
    m_database->poisDao().deleteById(id);
    Log::info(kTag, QStringLiteral("Deleted POI ") + id);
}

QCoro::Task<void> DatabaseService::clearAll() {
    if (!m_database)
        co_return;
    // The write guard refuses it once another window has opened the library since its lock file
    // was removed.
    JournalDatabase& db = *m_database;
    // Declared outside the lambda so that the note lives on past the end of the transaction. It
    // stays empty when the photo library has another root.
    std::optional<RemovedPhotosNote> note;
    db.transaction([&] {
        // The paths are collected first because they are read from the very rows that are cleared
        // below.
        QStringList photos;
        for (const CatchPtr& record : db.catchesDao().getAll()) photos.append(record->imagePaths);
        for (const PendingPhotoPtr& photo : db.pendingPhotosDao().getAll()) photos.append(photo->imagePath);
        // Nothing brings the records back: their copies are for a re-import to reuse, else for the
        // next clean-up. Noted before the commit, as read inside it. Only this store's library (a
        // test's own store may have another).
        if (PhotoLibraryService::instance().root() == m_libraryRoot) note.emplace(photos);
        // A new kind of record needs its own line here, and its photos, if it has any, must join
        // the list above.
        db.catchesDao().clearAll();
        db.tripsDao().clearAll();
        db.poisDao().clearAll();
        db.pendingPhotosDao().clearAll();
    });
    Log::info(kTag, QStringLiteral("All data cleared"));
}

} // namespace tarnwick
