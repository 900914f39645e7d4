#pragma once
// The journal store: the one object through which the application reads and writes catches,
// trips, pending photos and points of interest in "journal.db" of the library's application
// folder. Before a library is configured reads are empty and saves store nothing (they still
// validate and give identifiers), so holders can be made and read before the settings load.
// Every write first confirms that the library is still this process's (LibraryLostError once
// another window has opened it since its lock file was removed): the guard sits in the SQL layer,
// so a new write method is covered as it stands.
//
// Statements run synchronously on the GUI thread inside these tasks; nothing here suspends.

#include "core/time/date_time.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

class JournalDatabase;
class LibraryLock;

class DatabaseService {
public:
    // The program's one journal store.
    static DatabaseService& instance();

    // A store of its own, for tests; the program uses instance().
    DatabaseService();
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // Opens the journal of the library (closing the one held before) and runs the one-time import
    // of the legacy JSON journal. The same root while a database is held does nothing. The
    // library's lock is taken first: LibraryInUseError, with the held journal kept, when another
    // process has the library. A configure that fails later drops what it opened and forgets the
    // root, so the next one tries afresh.
    QCoro::Task<void> configure(QString libraryRoot);

    QCoro::Task<QList<CatchPtr>> getAllCatches();
    // ValidationException for an invalid catch; an empty id is replaced on the record itself.
    QCoro::Task<void> saveCatch(CatchPtr record);
    QCoro::Task<void> deleteCatch(QString id);

    QCoro::Task<QList<FishingTripPtr>> getAllTrips();
    // The trip of the date's calendar day, or null.
    QCoro::Task<FishingTripPtr> getTripByDate(DateTime date);
    QCoro::Task<void> saveTrip(FishingTripPtr record);
    QCoro::Task<void> deleteTrip(QString id);

    QCoro::Task<QList<PendingPhotoPtr>> getAllPendingPhotos();
    QCoro::Task<void> savePendingPhoto(PendingPhotoPtr record);
    QCoro::Task<void> deletePendingPhoto(QString id);
    // Saves the catch in place of the catches and pending photos of these identifiers, in one
    // transaction: a placed pending photo (its row goes as its catch is saved), and an Undo that
    // takes the place of the catches and pending photos made meanwhile from its photos; a kill
    // never leaves one half done. ValidationException as saveCatch.
    QCoro::Task<void> saveCatchInPlaceOf(QStringList replacedIds, QStringList replacedPendingIds, CatchPtr record);

    QCoro::Task<QList<PoiPtr>> getPoisForVenue(QString venueName);
    QCoro::Task<void> savePoi(PoiPtr record);
    // Whether a point of interest of any venue carries the tag; false before a library is set.
    QCoro::Task<bool> isPoiTagCarried(QString tag);
    QCoro::Task<void> deletePoi(QString id);

    // Empties the four record tables in one transaction; the import marker stays. Their photos
    // are noted as removed for good (a re-import reuses them, the next sync's clean-up removes
    // the rest). LibraryLostError when another process holds the library now.
    QCoro::Task<void> clearAll();

    // Whether another connection (another process) committed to the journal since this one last
    // looked (SQLite's data_version); the first look after configure only remembers. False
    // without a journal, or when it cannot be read (the writes that follow say why).
    bool journalChangedElsewhere();

    bool hasDatabase() const { return m_database != nullptr; }
    const std::optional<QString>& libraryRoot() const { return m_libraryRoot; }
    // Files the current or last legacy import put into quarantine.
    int quarantinedCount() const { return m_quarantinedCount; }

    // The ValidationException saveCatch raises for this record, if any; forms check with it
    // before they close, so a refused value is said where it was typed.
    static void _validateCatch(const Catch& record);

private:
    void _validateTrip(const FishingTrip& record) const;
    QCoro::Task<void> _migrateLegacyJsonIfPresent(QString libraryRoot);
    void closeDatabase();

    // Declared first so that it goes last, after the database is closed.
    std::shared_ptr<LibraryLock> m_lock;
    std::unique_ptr<JournalDatabase> m_database;
    std::optional<QString> m_libraryRoot;
    int m_quarantinedCount = 0;
    std::optional<qint64> m_dataVersion;
};

} // namespace tarnwick
