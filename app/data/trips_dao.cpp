/*
 * Connects trip objects to the trips table. A call takes the SQL handle and the table from the
 * shared JournalDatabase and pairs them with a converter: tripFromRow on the way out,
 * tripToCompanion on the way in. The class holds just a reference, so the JournalDatabase must
 * outlive it.
 */
#include "data/trips_dao.h"

#include "data/journal_conversion.h"
#include "data/journal_dao_support.h"
#include "data/journal_database.h"
#include "core/sql/sql_date_time.h"
#include "utils/date_utils.h"

namespace tarnwick {

TripsDao::TripsDao(JournalDatabase& database) : m_database(database) {}

const TripsTable& TripsDao::trips() const {
    return m_database.trips();
}

QList<FishingTripPtr> TripsDao::getAll() {
    return journal_dao::readRecords(m_database.sql(), trips(), {}, {}, tripFromRow);
}

FishingTripPtr TripsDao::getByDate(const DateTime& date) {
    const auto& table = trips();
    // The time of day drops out before the lookup: 06:00 and 14:30 of one day bind the same number
    // of seconds, which must equal the stored normalized_date exactly.
    const auto row = m_database.sql().selectSingleOrNone(table.schema().selectSql(QStringLiteral("\"normalized_date\" = ?")),
                                                         {sqlSecondsFromDateTime(normalizeDate(date))});
    if (!row)
        return nullptr;
    return tripFromRow(table.map(*row));
}

void TripsDao::upsert(const FishingTrip& record) {
    journal_dao::upsertOne(m_database.sql(), trips(), record, tripToCompanion);
}

void TripsDao::upsertMany(const QList<FishingTripPtr>& records) {
    journal_dao::upsertAll(m_database.sql(), trips(), records, tripToCompanion);
}

void TripsDao::deleteById(const QString& id) {
    journal_dao::deleteWhereId(m_database.sql(), trips(), id);
}

void TripsDao::clearAll() {
    journal_dao::deleteAll(m_database.sql(), trips());
}

} // namespace tarnwick
