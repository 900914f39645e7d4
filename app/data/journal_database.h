#pragma once
// The journal file "journal.db": schema version 1, five tables, two indexes. Nothing touches the
// disk until the first statement; the schema is then made on a new file (in the same transaction
// as its user version) and a file of any other version is refused unchanged.

#include "core/sql/sql_database.h"
#include "data/catches_table.h"
#include "data/journal_migration_states_table.h"
#include "data/pending_photos_table.h"
#include "data/pois_table.h"
#include "data/trips_table.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

class CatchesDao;
class TripsDao;
class PoisDao;
class PendingPhotosDao;

class JournalDatabase {
public:
    static constexpr int schemaVersion = 1;

    static std::unique_ptr<JournalDatabase> forPath(const QString& path);
    explicit JournalDatabase(const QString& path);
    ~JournalDatabase();

    static SqlMigration migration();

    SqlDatabase& sql() { return m_sql; }
    void close() { m_sql.close(); }

    template <typename Body>
    auto transaction(Body&& body) {
        return m_sql.transaction(std::forward<Body>(body));
    }

    const CatchesTable& catches();
    const TripsTable& trips();
    const PoisTable& pois();
    const PendingPhotosTable& pendingPhotos();
    const JournalMigrationStatesTable& journalMigrationStates();
    // The schema entities in creation order.
    static QList<const SqlTableSchema*> allSchemaEntities();

    CatchesDao& catchesDao();
    TripsDao& tripsDao();
    PoisDao& poisDao();
    PendingPhotosDao& pendingPhotosDao();

    std::optional<QString> getMigrationState(const QString& key);
    void setMigrationState(const QString& key, const QString& value);

private:
    SqlDatabase m_sql;
    std::unique_ptr<CatchesTable> m_catches;
    std::unique_ptr<TripsTable> m_trips;
    std::unique_ptr<PoisTable> m_pois;
    std::unique_ptr<PendingPhotosTable> m_pendingPhotos;
    std::unique_ptr<JournalMigrationStatesTable> m_migrationStates;
    std::unique_ptr<CatchesDao> m_catchesDao;
    std::unique_ptr<TripsDao> m_tripsDao;
    std::unique_ptr<PoisDao> m_poisDao;
    std::unique_ptr<PendingPhotosDao> m_pendingPhotosDao;
};

} // namespace tarnwick
