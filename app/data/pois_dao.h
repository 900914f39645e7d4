#pragma once
// The only code that runs statements against the points of interest of the journal. It validates nothing, gives no
// identifiers and catches nothing: errors reach the caller unchanged.

#include "data/pois_table.h"
#include "models/poi.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick {

class JournalDatabase;

class PoisDao {
public:
    explicit PoisDao(JournalDatabase& database);

    const PoisTable& pois() const;

    // The points of the venue of exactly this name (case-sensitive).
    QList<PoiPtr> getByVenueName(const QString& venueName);
    // Whether a point of any venue carries exactly this tag.
    bool anyCarriesTag(const QString& tag);
    // Insert-or-update on "id": every column is written, a none clears its column.
    void upsert(const Poi& record);
    // One batch, in its own transaction or inside the caller's; nothing for an empty list.
    void upsertMany(const QList<PoiPtr>& records);
    void deleteById(const QString& id);
    void clearAll();

private:
    JournalDatabase& m_database;
};

} // namespace tarnwick
