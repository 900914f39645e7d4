/*
 * Owns the journal's SqlDatabase and hands out its table objects and DAOs, each built on first
 * request and then reused. The constructor supplies the path and the migration that creates tables
 * and indexes in a new file. Tables point at m_sql and DAOs refer back to this object, so
 * references handed out must not outlive it. A small key-value table keeps migration state.
 */
#include "data/journal_database.h"

#include "data/catches_dao.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"

namespace tarnwick {

std::unique_ptr<JournalDatabase> JournalDatabase::forPath(const QString& path) {
    return std::make_unique<JournalDatabase>(path);
}

// migration() is static and needs no member, so it can be called while m_sql is still being
// constructed.
JournalDatabase::JournalDatabase(const QString& path) : m_sql(path, migration()) {}

// Defined here because the header only forward-declares the DAOs, and unique_ptr needs their full
// types to delete them. m_sql is declared first and so destroyed last, after the objects that use
// it.
JournalDatabase::~JournalDatabase() = default;

// onCreate walks this list, so a table missing from it would not be created in a new file.
QList<const SqlTableSchema*> JournalDatabase::allSchemaEntities() {
    return {&CatchesTable::tableSchema(), &TripsTable::tableSchema(), &PoisTable::tableSchema(),
            &PendingPhotosTable::tableSchema(), &JournalMigrationStatesTable::tableSchema()};
}

SqlMigration JournalDatabase::migration() {
    SqlMigration m;
    m.schemaVersion = schemaVersion;
    m.onCreate = [](SqlDatabase& db) {
        for (const auto* table : allSchemaEntities())
            db.execute(table->createTableSql());
        // Indexes follow the loop because SQLite rejects CREATE INDEX on a table that does not
        // exist yet.
        db.execute(QStringLiteral("CREATE INDEX idx_trips_normalized_date ON trips(normalized_date)"));
        // Serves the equality lookup in PoisDao::getByVenueName.
        db.execute(QStringLiteral("CREATE INDEX idx_pois_venue_name ON pois(venue_name)"));
    };
    // No upgrade step: a file of another version is refused as it is.
    return m;
}

// The slot is filled once and not reset, so returned references stay valid as long as the
// JournalDatabase. No lock is taken; calls on one database must not overlap across threads.
template <typename T>
static const T& lazyTable(std::unique_ptr<T>& slot, SqlDatabase* db) {
    if (!slot)
        slot = std::make_unique<T>(db);
    return *slot;
}

const CatchesTable& JournalDatabase::catches() { return lazyTable(m_catches, &m_sql); }
const TripsTable& JournalDatabase::trips() { return lazyTable(m_trips, &m_sql); }
const PoisTable& JournalDatabase::pois() { return lazyTable(m_pois, &m_sql); }
const PendingPhotosTable& JournalDatabase::pendingPhotos() { return lazyTable(m_pendingPhotos, &m_sql); }
const JournalMigrationStatesTable& JournalDatabase::journalMigrationStates() { return lazyTable(m_migrationStates, &m_sql); }

// Passes the whole JournalDatabase, since a DAO needs both the connection and the table getters.
template <typename T>
static T& lazyDao(std::unique_ptr<T>& slot, JournalDatabase& db) {
    if (!slot)
        slot = std::make_unique<T>(db);
    return *slot;
}

CatchesDao& JournalDatabase::catchesDao() { return lazyDao(m_catchesDao, *this); }
TripsDao& JournalDatabase::tripsDao() { return lazyDao(m_tripsDao, *this); }
PoisDao& JournalDatabase::poisDao() { return lazyDao(m_poisDao, *this); }
PendingPhotosDao& JournalDatabase::pendingPhotosDao() { return lazyDao(m_pendingPhotosDao, *this); }

// An empty optional means the key has no row, which differs from a stored empty string. The key is
// the primary key, so at most one row matches.
std::optional<QString> JournalDatabase::getMigrationState(const QString& key) {
    const auto& table = journalMigrationStates();
    const auto row = m_sql.selectSingleOrNone(table.schema().selectSql(QStringLiteral("\"key\" = ?")), {key});
    if (!row)
        return std::nullopt;
    return table.map(*row).value;
}

void JournalDatabase::setMigrationState(const QString& key, const QString& value) {
    const auto& table = journalMigrationStates();
    const auto companion = JournalMigrationStatesCompanion::insert(key, value);
    // Writing an existing key again replaces its value.
    m_sql.insertOrUpdate(table.schema(), companion.toColumns());
}

} // namespace tarnwick
