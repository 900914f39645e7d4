#pragma once
// The only way into the venue database: venue rows together with their R*Tree boxes (every write
// of a row writes or removes its box in the same transaction), the visible-area query through the
// index, the identifiers with their catalogue versions, and the legacy import's mark.

#include "venues/models/venue.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tarnwick {

class VenueDatabase;

struct IdAndVersion {
    QString id;
    std::optional<qint64> version;
};

class VenuesDao {
public:
    explicit VenuesDao(VenueDatabase& db) : m_db(db) {}

    // Every stored venue, no order. A row that cannot be converted fails the whole read.
    QCoro::Task<QList<Venue>> getAll();
    // One transaction: the row (insert-or-update on id, so the rowid stays), then its box.
    QCoro::Task<void> upsert(Venue venue);
    // One batch: every row, then every box; checked whole before any SQL. Nothing for an empty list.
    QCoro::Task<void> upsertMany(QList<Venue> venues);
    // Every venue of exactly this name, boxes first.
    QCoro::Task<void> deleteByName(QString name);
    // Venues whose box overlaps or touches the given one; the values are used as given.
    QCoro::Task<QList<Venue>> findInBounds(double north, double east, double south, double west);
    QCoro::Task<QList<IdAndVersion>> allIdsAndVersions();
    QCoro::Task<std::optional<QString>> getMigrationState();
    QCoro::Task<void> setMigrationState();

private:
    VenueDatabase& m_db;
};

// Test seam: awaited at the start of allIdsAndVersions and upsertMany, so a test can suspend a
// step there (as a slower store would). None in the program.
void setVenueStepHookForTesting(std::function<QCoro::Task<void>()> hook);

} // namespace tarnwick
