/*
 * Makes venues for tests and reads back what the database holds about them. The queries go
 * straight to the tables, so a test can set the stored box and row beside the venue it saved.
 * Apart from the arguments, a made venue has the same type, country and visibility each time.
 */
#include "support/venue_fixtures.h"

namespace tarnwick::testing {

Venue makeVenue(const QString& id, const QString& name, double latitude, double longitude,
                std::optional<QList<GeoPoint>> boundary) {
    Venue v;
    v.id = id;
    v.name = name;
    v.type = VenueType::lake;
    v.country = QStringLiteral("IE");
    v.latitude = latitude;
    v.longitude = longitude;
    v.boundaryPoints = std::move(boundary);
    v.visibility = VenueVisibility::personal;
    return v;
}

QList<StoredBox> readBoxes(SqlDatabase& db) {
    QList<StoredBox> out;
    // Ordering by id gives tests a fixed sequence to compare.
    for (const SqlRow& row :
         db.select(QStringLiteral("SELECT id, min_lat, max_lat, min_lng, max_lng FROM venues_rtree ORDER BY id"))) {
        out.append({row.int64(QStringLiteral("id")),
                    VenueBox{row.real(QStringLiteral("min_lat")), row.real(QStringLiteral("max_lat")),
                             row.real(QStringLiteral("min_lng")), row.real(QStringLiteral("max_lng"))}});
    }
    return out;
}

// Turns a venue's text id into its integer rowid, or nullopt when no such row exists.
std::optional<qint64> rowidOf(SqlDatabase& db, const QString& venueId) {
    const auto row = db.selectSingleOrNone(QStringLiteral("SELECT rowid AS r FROM venues WHERE id = ?"), {venueId});
    if (!row) return std::nullopt;
    return row->int64(QStringLiteral("r"));
}

// The stored box may be larger than expected by up to `slack` on each side, but never smaller. For
// an expected minLat of 53.0 and a slack of 0.001, 52.9995 passes while 53.0001 and 52.998 fail.
bool boxCovers(const VenueBox& stored, const VenueBox& expected, double slack) {
    return stored.minLat <= expected.minLat && stored.minLat >= expected.minLat - slack &&
           stored.maxLat >= expected.maxLat && stored.maxLat <= expected.maxLat + slack &&
           stored.minLng <= expected.minLng && stored.minLng >= expected.minLng - slack &&
           stored.maxLng >= expected.maxLng && stored.maxLng <= expected.maxLng + slack;
}

// A table name can't be a bound parameter, so it is joined into the statement.
int countRows(SqlDatabase& db, const QString& table) {
    // Table names come from the tests themselves.
    const auto row = db.selectSingleOrNone(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
    return row ? int(row->int64(QStringLiteral("n"))) : 0;
}

} // namespace tarnwick::testing
