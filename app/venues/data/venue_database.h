#pragma once
// The venue database "venue.db": table `venues`, the one-time marks in `migration_states`, and the
// R*Tree index `venues_rtree` holding one bounding box per venue, keyed by the rowid of its row.
// Rows are only ever updated in place (never delete-and-insert) and the file is never vacuumed, so
// a row's rowid, and with it its box, stays put.

#include "core/sql/sql_database.h"
#include "venues/data/venue_tables.h"
#include "venues/models/venue.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class VenuesDao;

// A venue's bounding box in degrees.
struct VenueBox {
    double minLat = 0.0;
    double maxLat = 0.0;
    double minLng = 0.0;
    double maxLng = 0.0;
    bool operator==(const VenueBox&) const = default;
};

// The box of the centre and every boundary point (no wrapping at the antimeridian; a NaN never
// widens it).
VenueBox bboxForVenue(const Venue& venue);
// FormatError when a stored type, visibility or JSON column does not have the expected form.
// publishedAt comes back in UTC with whole seconds.
Venue venueFromRow(const VenueRow& row);
// Every one of the 18 columns present (NULL where the venue has no value), rowid absent.
VenuesCompanion venueToCompanion(const Venue& venue);

class VenueDatabase {
public:
    static constexpr int schemaVersion = 2;

    // Nothing touches the disk until the first statement; the file is then opened (created when
    // missing) and the creation or upgrade step runs.
    static std::unique_ptr<VenueDatabase> forPath(const QString& path);
    static SqlMigration migration();

    ~VenueDatabase();
    VenueDatabase(const VenueDatabase&) = delete;
    VenueDatabase& operator=(const VenueDatabase&) = delete;

    SqlDatabase& connection() { return m_db; }
    const QString& path() const { return m_db.path(); }
    const VenuesTable& venues() const { return m_venues; }
    const MigrationStatesTable& migrationStates() const { return m_migrationStates; }
    VenuesDao& venuesDao();

    // Closes the connection for good.
    QCoro::Task<void> close();

private:
    explicit VenueDatabase(const QString& path);

    SqlDatabase m_db;
    VenuesTable m_venues;
    MigrationStatesTable m_migrationStates;
    std::unique_ptr<VenuesDao> m_dao;
};

} // namespace tarnwick
