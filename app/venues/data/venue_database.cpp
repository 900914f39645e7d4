/*
 * Stores venues in SQLite and converts them between table rows and Venue objects. Lists and
 * boundaries are kept as JSON text, which venueToCompanion writes and venueFromRow checks and
 * reads back, throwing FormatError on values it cannot accept. A separate R-tree table holds a
 * bounding box for venues, tied to them by rowid; the upgrade fills it from bboxForVenue.
 * VenueDatabase passes the schema steps to its connection on construction and makes the DAO on
 * first request.
 */
#include "venues/data/venue_database.h"

#include "exceptions/exceptions.h"
#include "venues/data/venues_dao.h"

#include <limits>

namespace tarnwick {

namespace {

// An R-tree takes an integer id followed by minimum and maximum pairs, so the column order
// matters.
const QString kCreateRtree = QStringLiteral(
    "CREATE VIRTUAL TABLE venues_rtree USING rtree(id, min_lat, max_lat, min_lng, max_lng)");
const QString kCreateRtreeIfMissing = QStringLiteral(
    "CREATE VIRTUAL TABLE IF NOT EXISTS venues_rtree USING rtree(id, min_lat, max_lat, min_lng, max_lng)");
// The venue's own id is matched to find its integer rowid, which is what the R-tree can hold as a
// key.
const QString kBackfillBox = QStringLiteral(
    "INSERT INTO venues_rtree(id, min_lat, max_lat, min_lng, max_lng) VALUES ((SELECT rowid FROM venues WHERE id = ?), ?, ?, ?, ?)");

// Keeps the order of the elements. The column name serves only the error text; an empty array
// gives an empty list.
QStringList stringArray(const QString& text, const char* column) {
    const json::Json value = json::parse(text);
    if (!value.is_array()) throw FormatError(QStringLiteral("Column %1 is not a JSON array").arg(QLatin1String(column)));
    QStringList out;
    out.reserve(qsizetype(value.size()));
    for (const auto& element : value) {
        if (!element.is_string())
            throw FormatError(QStringLiteral("Column %1 holds a value that is not a text").arg(QLatin1String(column)));
        out.append(json::fromStd(element.get<std::string>()));
    }
    return out;
}

QList<GeoPoint> boundaryFrom(const QString& text) {
    const json::Json value = json::parse(text);
    if (!value.is_array()) throw FormatError(QStringLiteral("Column boundary_points_json is not a JSON array"));
    QList<GeoPoint> points;
    points.reserve(qsizetype(value.size()));
    for (const auto& point : value) {
        if (!point.is_array()) throw FormatError(QStringLiteral("A stored boundary point is not an array"));
        // Each element must be a number, even those past the second, which are then ignored:
        // [51.5, -0.1, 12] gives latitude 51.5 and longitude -0.1.
        for (const auto& n : point) {
            if (!n.is_number()) throw FormatError(QStringLiteral("A stored boundary point holds a value that is not a number"));
        }
        if (point.size() < 2) throw FormatError(QStringLiteral("A stored boundary point has fewer than two numbers"));
        points.append(GeoPoint{point[0].get<double>(), point[1].get<double>()});
    }
    return points;
}

// Writes latitude before longitude, the order boundaryFrom reads; changing one side alone would
// swap the coordinates of stored boundaries.
QString boundaryJson(const QList<GeoPoint>& points) {
    json::Json array = json::Json::array();
    for (const GeoPoint& p : points) array.push_back(json::Json::array({p.latitude, p.longitude}));
    return QString::fromUtf8(json::dump(array));
}

QString stringListJson(const QStringList& list) {
    return QString::fromUtf8(json::dump(json::toJson(list)));
}

void createSchema(SqlDatabase& db) {
    db.execute(VenuesTable::tableSchema().createTableSql());
    db.execute(MigrationStatesTable::tableSchema().createTableSql());
    // Serves a query for one country that lists the highest ranking first and breaks ties by name.
    db.execute(QStringLiteral("CREATE INDEX idx_venues_country_ranking ON venues(country, ranking DESC, name)"));
    db.execute(QStringLiteral("CREATE INDEX idx_venues_name ON venues(name)"));
    // Stays empty here, as the venues table has just been created and has no rows to index.
    db.execute(kCreateRtree);
}

void upgradeSchema(SqlDatabase& db, int storedVersion, int) {
    if (storedVersion >= 2) return;
    // Version 1 had no spatial index: make it and give every existing row its box.
    db.execute(kCreateRtreeIfMissing);
    // The boxes depend on boundaries held as JSON, so each row is decoded into a Venue before the
    // inserts begin. A row that venueFromRow rejects throws out of the upgrade.
    const VenuesTable table(&db);
    QList<Venue> venues;
    for (const SqlRow& row : db.select(VenuesTable::tableSchema().selectSql())) {
        venues.append(venueFromRow(table.map(row)));
    }
    if (venues.isEmpty()) return;
    db.batch([&](SqlBatch& batch) {
        for (const Venue& v : venues) {
            const VenueBox box = bboxForVenue(v);
            batch.execute(kBackfillBox, {v.id, box.minLat, box.maxLat, box.minLng, box.maxLng});
        }
    });
}

} // namespace

VenueBox bboxForVenue(const Venue& venue) {
    // Starting from the venue's own point keeps it inside the box even when the boundary does not
    // surround it. Point (51.0, -1.0) with boundary (51.2, -1.1), (50.9, -0.8) gives latitudes
    // 50.9 to 51.2 and longitudes -1.1 to -0.8. Without a boundary the box has no extent.
    VenueBox box{venue.latitude, venue.latitude, venue.longitude, venue.longitude};
    if (!venue.boundaryPoints) return box;
    for (const GeoPoint& p : *venue.boundaryPoints) {
        // Strict comparisons: a NaN never replaces a bound.
        if (p.latitude < box.minLat) box.minLat = p.latitude;
        if (p.latitude > box.maxLat) box.maxLat = p.latitude;
        if (p.longitude < box.minLng) box.minLng = p.longitude;
        if (p.longitude > box.maxLng) box.maxLng = p.longitude;
    }
    return box;
}

// Type and visibility are stored as names; an unknown name throws instead of falling back to a
// default.
Venue venueFromRow(const VenueRow& row) {
    Venue v;
    v.id = row.id;
    v.name = row.name;
    const auto type = venueTypeByName(row.type);
    if (!type) throw FormatError(QStringLiteral("Unknown stored venue type: ") + row.type);
    v.type = *type;
    v.region = row.region;
    v.country = row.country;
    v.latitude = row.latitude;
    v.longitude = row.longitude;
    v.description = row.description;
    v.fishSpecies = stringArray(row.fishSpeciesJson, "fish_species_json");
    // NULL leaves the venue without a boundary, while a stored "[]" gives one that is present but
    // empty.
    if (row.boundaryPointsJson) v.boundaryPoints = boundaryFrom(*row.boundaryPointsJson);
    v.hidden = row.hidden;
    const auto visibility = venueVisibilityByName(row.visibility);
    if (!visibility) throw FormatError(QStringLiteral("Unknown stored venue visibility: ") + row.visibility);
    v.visibility = *visibility;
    v.publishedBy = row.publishedBy;
    if (row.publishedAt) v.publishedAt = row.publishedAt->toUtc();
    v.publishedVersion = row.publishedVersion;
    v.isDownloaded = row.isDownloaded;
    v.imagePaths = stringArray(row.imagePathsJson, "image_paths_json");
    // The column is read as a 64-bit number, so it is checked before being narrowed to int.
    if (row.ranking < std::numeric_limits<int>::min() || row.ranking > std::numeric_limits<int>::max())
        throw FormatError(QStringLiteral("Stored ranking out of range: ") + QString::number(row.ranking));
    v.ranking = int(row.ranking);
    return v;
}

VenuesCompanion venueToCompanion(const Venue& v) {
    // The names written here must be ones that venueTypeByName and venueVisibilityByName
    // recognise, or the row cannot be read back.
    VenuesCompanion c = VenuesCompanion::insert(v.id, v.name, valueName(v.type), v.region, v.country, v.latitude,
                                                v.longitude, valueName(v.visibility));
    c.description = v.description;
    c.fishSpeciesJson = stringListJson(v.fishSpecies);
    // Nullable columns are present even when NULL, so an upsert clears a value the venue lost.
    c.boundaryPointsJson = v.boundaryPoints ? std::optional<QString>(boundaryJson(*v.boundaryPoints)) : std::nullopt;
    c.hidden = v.hidden;
    c.publishedBy = v.publishedBy;
    c.publishedAt = v.publishedAt;
    c.publishedVersion = v.publishedVersion;
    c.isDownloaded = v.isDownloaded;
    c.imagePathsJson = stringListJson(v.imagePaths);
    c.ranking = qint64(v.ranking);
    return c;
}

// ---- VenueDatabase

SqlMigration VenueDatabase::migration() {
    return SqlMigration{schemaVersion, createSchema, upgradeSchema};
}

std::unique_ptr<VenueDatabase> VenueDatabase::forPath(const QString& path) {
    return std::unique_ptr<VenueDatabase>(new VenueDatabase(path));
}

VenueDatabase::VenueDatabase(const QString& path)
    : m_db(path, migration()), m_venues(&m_db), m_migrationStates(&m_db) {}

// Defined here, where venues_dao.h makes VenuesDao a complete type, as deleting the object in
// m_dao requires.
VenueDatabase::~VenueDatabase() = default;

// Makes the DAO on the first call and returns the same object afterwards. This database owns it,
// so the reference must not outlive the database.
VenuesDao& VenueDatabase::venuesDao() {
    if (!m_dao) m_dao = std::make_unique<VenuesDao>(*this);
    return *m_dao;
}

// The co_return makes this a coroutine, though nothing in it waits: the connection is closed in
// one go.
QCoro::Task<void> VenueDatabase::close() {
    m_db.close();
    co_return;
}

} // namespace tarnwick
