/*
 * Reads and writes venues through the database's single connection, keeping each row and its
 * R*Tree box in step. Writes turn a Venue into column values and a bounding box, then store the
 * row before the box, because the box finds its rowid through the row. Reads map result rows back
 * into venues. The statements run directly in the coroutine bodies; the only suspension point is
 * the test hook.
 */
#include "venues/data/venues_dao.h"

#include "venues/data/venue_database.h"

namespace tarnwick {

namespace {

// The one row of `migration_states` that this class reads and writes.
const QString kMigrationKey = QStringLiteral("json_import_v1");
const QString kMigrationDone = QStringLiteral("done");

// The row must already be stored: without it the sub-select yields NULL and the box would not be
// tied to the venue. OR REPLACE lets a moved venue overwrite its earlier box.
const QString kWriteBox = QStringLiteral(
    "INSERT OR REPLACE INTO venues_rtree(id, min_lat, max_lat, min_lng, max_lng) VALUES ((SELECT rowid FROM venues WHERE id = ?), ?, ?, ?, ?)");
// Two ranges overlap when each one ends no earlier than the other starts. A box with latitudes
// 53.0 to 53.2 matches a query from 53.1 to 54.0, since 53.2 >= 53.1 and 53.0 <= 54.0.
const QString kInBounds = QStringLiteral(
    "SELECT v.* FROM venues v JOIN venues_rtree r ON v.rowid = r.id WHERE r.max_lat >= ? AND r.min_lat <= ?   AND r.max_lng >= ? AND r.min_lng <= ?");

// Same order as the placeholders of kWriteBox, with the id first for its sub-select.
QList<SqlValue> boxParams(const QString& id, const VenueBox& box) {
    return {id, box.minLat, box.maxLat, box.minLng, box.maxLng};
}

QList<Venue> venuesOf(const VenuesTable& table, const QList<SqlRow>& rows) {
    QList<Venue> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) out.append(venueFromRow(table.map(row)));
    return out;
}

// Held in a function so that the setter and the awaiting side share one object, created on first
// use.
std::function<QCoro::Task<void>()>& stepHook() {
    static std::function<QCoro::Task<void>()> hook;
    return hook;
}

QCoro::Task<void> awaitStepHook() {
    // Calling an empty std::function throws, hence the test.
    if (stepHook()) co_await stepHook()();
}

} // namespace

void setVenueStepHookForTesting(std::function<QCoro::Task<void>()> hook) { stepHook() = std::move(hook); }

QCoro::Task<QList<Venue>> VenuesDao::getAll() {
    co_return venuesOf(m_db.venues(), m_db.connection().select(VenuesTable::tableSchema().selectSql()));
}

QCoro::Task<void> VenuesDao::upsert(Venue venue) {
    // Everything that can refuse the write is done before the transaction opens.
    const VenuesCompanion companion = venueToCompanion(venue);
    m_db.venues().validateIntegrity(companion, true);
    const SqlColumnValues columns = companion.toColumns();
    const VenueBox box = bboxForVenue(venue);
    const QString upsertSql = VenuesTable::tableSchema().upsertSql(columns);
    QList<SqlValue> params;
    params.reserve(columns.size());
    // The values must keep the order of the columns from which upsertSql was built.
    for (const auto& pair : columns) params.append(pair.second);

    SqlDatabase& db = m_db.connection();
    db.transaction([&] {
        db.execute(upsertSql, params);
        db.execute(kWriteBox, boxParams(venue.id, box));
    });
    co_return;
}

// The list is taken by value so that it lives in the coroutine frame and outlasts a suspension at
// the hook.
QCoro::Task<void> VenuesDao::upsertMany(QList<Venue> venues) {
    co_await awaitStepHook();
    if (venues.isEmpty()) co_return;
    m_db.connection().batch([&](SqlBatch& batch) {
        QList<VenueBox> boxes;
        boxes.reserve(venues.size());
        for (const Venue& v : venues) {
            batch.insertOrUpdate(VenuesTable::tableSchema(), venueToCompanion(v).toColumns());
            // boxes[i] belongs to venues[i]; the second loop relies on this.
            boxes.append(bboxForVenue(v));
        }
        // The boxes follow the rows: their sub-select finds each row's rowid by its id. With the
        // same id twice the later box replaces the earlier one under the one rowid.
        for (qsizetype i = 0; i < venues.size(); ++i) batch.execute(kWriteBox, boxParams(venues[i].id, boxes[i]));
    });
    co_return;
}

// The boxes go first because their sub-select needs the venue rows; with the order reversed it
// would find none and the boxes would remain.
QCoro::Task<void> VenuesDao::deleteByName(QString name) {
    SqlDatabase& db = m_db.connection();
    db.transaction([&] {
        db.execute(QStringLiteral("DELETE FROM venues_rtree WHERE id IN (SELECT rowid FROM venues WHERE name = ?)"), {name});
        db.execute(QStringLiteral("DELETE FROM venues WHERE name = ?"), {name});
    });
    co_return;
}

// The binding order south, north, west, east follows the placeholders, not the parameter list.
// West must not exceed east: with west 170 and east -170, a venue at 175 fails 175 <= -170.
QCoro::Task<QList<Venue>> VenuesDao::findInBounds(double north, double east, double south, double west) {
    co_return venuesOf(m_db.venues(), m_db.connection().select(kInBounds, {south, north, west, east}));
}

QCoro::Task<QList<IdAndVersion>> VenuesDao::allIdsAndVersions() {
    co_await awaitStepHook();
    QList<IdAndVersion> out;
    m_db.connection().forEachRow(QStringLiteral("SELECT id, published_version FROM venues"), {},
                                 [&](SqlStatement& st) {
                                     IdAndVersion entry{st.columnText(0), std::nullopt};
                                     // A NULL version stays none, which keeps it distinct from
                                     // version 0.
                                     if (!st.isNull(1)) entry.version = st.columnInt64(1);
                                     out.append(std::move(entry));
                                 });
    co_return out;
}

QCoro::Task<std::optional<QString>> VenuesDao::getMigrationState() {
    const auto row = m_db.connection().selectSingleOrNone(
        MigrationStatesTable::tableSchema().selectSql(QStringLiteral("\"key\" = ?")), {kMigrationKey});
    if (!row) co_return std::nullopt;
    co_return m_db.migrationStates().map(*row).value;
}

// Insert-or-update makes setting the mark a second time harmless.
QCoro::Task<void> VenuesDao::setMigrationState() {
    const SqlColumnValues columns = MigrationStatesCompanion::insert(kMigrationKey, kMigrationDone).toColumns();
    m_db.connection().batch([&](SqlBatch& batch) { batch.insertOrUpdate(MigrationStatesTable::tableSchema(), columns); });
    co_return;
}

} // namespace tarnwick
