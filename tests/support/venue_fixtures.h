#pragma once
// Small builders and readers shared by the venue storage tests and the bounds benchmark.

#include "core/sql/sql_database.h"
#include "venues/data/venue_database.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick::testing {

// A personal lake in Ireland at the position, with the given boundary.
Venue makeVenue(const QString& id, const QString& name, double latitude, double longitude,
                std::optional<QList<GeoPoint>> boundary = std::nullopt);

// One row of venues_rtree as SQLite stores it (32-bit floats rounded outward).
struct StoredBox {
    qint64 id = 0;
    VenueBox box;
};

QList<StoredBox> readBoxes(SqlDatabase& db);
// The rowid of the venue row with this id; none when there is no row.
std::optional<qint64> rowidOf(SqlDatabase& db, const QString& venueId);
// True when the stored box holds `expected` and lies within `slack` degrees of it on every side,
// which is what outward rounding to 32-bit floats gives.
bool boxCovers(const VenueBox& stored, const VenueBox& expected, double slack = 1e-4);
int countRows(SqlDatabase& db, const QString& table);

} // namespace tarnwick::testing
