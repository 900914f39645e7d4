#include "data/catches_dao.h"

#include "data/journal_conversion.h"
#include "data/journal_dao_support.h"
#include "data/journal_database.h"

namespace tarnwick {

CatchesDao::CatchesDao(JournalDatabase& database) : m_database(database) {}

const CatchesTable& CatchesDao::catches() const {
    return m_database.catches();
}

QList<CatchPtr> CatchesDao::getAll() {
    return journal_dao::readRecords(m_database.sql(), catches(), {}, {}, catchFromRow);
}

void CatchesDao::upsert(const Catch& record) {
    journal_dao::upsertOne(m_database.sql(), catches(), record, catchToCompanion);
}

void CatchesDao::upsertMany(const QList<CatchPtr>& records) {
    journal_dao::upsertAll(m_database.sql(), catches(), records, catchToCompanion);
}

void CatchesDao::deleteById(const QString& id) {
    journal_dao::deleteWhereId(m_database.sql(), catches(), id);
}

void CatchesDao::clearAll() {
    journal_dao::deleteAll(m_database.sql(), catches());
}

} // namespace tarnwick
