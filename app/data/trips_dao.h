#pragma once
// The only code that runs statements against the fishing days of the journal. It validates nothing, gives no
// identifiers and catches nothing: errors reach the caller unchanged.

#include "data/trips_table.h"
#include "models/fishing_trip.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick {

class JournalDatabase;

class TripsDao {
public:
    explicit TripsDao(JournalDatabase& database);

    const TripsTable& trips() const;

    // Every row, in the order the database gives them.
    QList<FishingTripPtr> getAll();
    // The trip of the date's calendar day, none when there is none; SqlTooManyRowsError when the
    // day has several.
    FishingTripPtr getByDate(const DateTime& date);
    // Insert-or-update on "id": every column is written, a none clears its column.
    void upsert(const FishingTrip& record);
    // One batch, in its own transaction or inside the caller's; nothing for an empty list.
    void upsertMany(const QList<FishingTripPtr>& records);
    void deleteById(const QString& id);
    void clearAll();

private:
    JournalDatabase& m_database;
};

} // namespace tarnwick
