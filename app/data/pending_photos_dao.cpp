/*
 * Runs the statements for pending photos by combining the shared journal_dao templates with this
 * table and its two conversion functions; the JournalDatabase is held by reference and must
 * outlive the DAO.
 */
#include "data/pending_photos_dao.h"

#include "data/journal_conversion.h"
#include "data/journal_dao_support.h"
#include "data/journal_database.h"

namespace tarnwick {

PendingPhotosDao::PendingPhotosDao(JournalDatabase& database) : m_database(database) {}

const PendingPhotosTable& PendingPhotosDao::pendingPhotos() const {
    return m_database.pendingPhotos();
}

QList<PendingPhotoPtr> PendingPhotosDao::getAll() {
    // The empty condition selects the whole table.
    return journal_dao::readRecords(m_database.sql(), pendingPhotos(), {}, {}, pendingPhotoFromRow);
}

void PendingPhotosDao::upsert(const PendingPhoto& record) {
    journal_dao::upsertOne(m_database.sql(), pendingPhotos(), record, pendingPhotoToCompanion);
}

void PendingPhotosDao::upsertMany(const QList<PendingPhotoPtr>& records) {
    journal_dao::upsertAll(m_database.sql(), pendingPhotos(), records, pendingPhotoToCompanion);
}

void PendingPhotosDao::deleteById(const QString& id) {
    // An id without a row deletes nothing and is no error in SQL.
    journal_dao::deleteWhereId(m_database.sql(), pendingPhotos(), id);
}

void PendingPhotosDao::clearAll() {
    journal_dao::deleteAll(m_database.sql(), pendingPhotos());
}

} // namespace tarnwick
