/*
 * Runs the statements for points of interest, mostly through the shared journal_dao templates with
 * this table and its conversion functions. The tag search is written out here because it looks
 * inside a JSON column.
 */
#include "data/pois_dao.h"

#include "data/journal_conversion.h"
#include "data/journal_dao_support.h"
#include "data/journal_database.h"

namespace tarnwick {

PoisDao::PoisDao(JournalDatabase& database) : m_database(database) {}

const PoisTable& PoisDao::pois() const {
    return m_database.pois();
}

QList<PoiPtr> PoisDao::getByVenueName(const QString& venueName) {
    // The name is bound as a parameter, so quotes in it need no escaping.
    return journal_dao::readRecords(m_database.sql(), pois(), QStringLiteral("\"venue_name\" = ?"), {venueName}, poiFromRow);
}

// json_each gives one row per array element, so whole tags are compared: with ["pier","deep"]
// stored, pier matches and pie does not. LIMIT 1 ends the search at the first hit.
bool PoisDao::anyCarriesTag(const QString& tag) {
    // The tags are a JSON array of texts in one column; SQLite's JSON functions look inside it.
    return m_database.sql()
        .selectSingleOrNone(QStringLiteral("SELECT 1 AS \"found\" FROM \"pois\", json_each(\"pois\".\"tags_json\") "
                                           "WHERE json_each.\"value\" = ? LIMIT 1"),
                            {tag})
        .has_value();
}

void PoisDao::upsert(const Poi& record) {
    journal_dao::upsertOne(m_database.sql(), pois(), record, poiToCompanion);
}

void PoisDao::upsertMany(const QList<PoiPtr>& records) {
    journal_dao::upsertAll(m_database.sql(), pois(), records, poiToCompanion);
}

void PoisDao::deleteById(const QString& id) {
    journal_dao::deleteWhereId(m_database.sql(), pois(), id);
}

void PoisDao::clearAll() {
    journal_dao::deleteAll(m_database.sql(), pois());
}

} // namespace tarnwick
