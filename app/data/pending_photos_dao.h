#pragma once
// The only code that runs statements against the photos waiting for a position. It validates nothing, gives no
// identifiers and catches nothing: errors reach the caller unchanged.

#include "data/pending_photos_table.h"
#include "models/pending_photo.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick {

class JournalDatabase;

class PendingPhotosDao {
public:
    explicit PendingPhotosDao(JournalDatabase& database);

    const PendingPhotosTable& pendingPhotos() const;

    // Every row, in the order the database gives them.
    QList<PendingPhotoPtr> getAll();
    // Insert-or-update on "id": every column is written, a none clears its column.
    void upsert(const PendingPhoto& record);
    // One batch, in its own transaction or inside the caller's; nothing for an empty list.
    void upsertMany(const QList<PendingPhotoPtr>& records);
    void deleteById(const QString& id);
    void clearAll();

private:
    JournalDatabase& m_database;
};

} // namespace tarnwick
