#pragma once
// The only code that runs statements against the catches of the journal. It validates nothing, gives no
// identifiers and catches nothing: errors reach the caller unchanged.

#include "data/catches_table.h"
#include "models/catch.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick {

class JournalDatabase;

class CatchesDao {
public:
    explicit CatchesDao(JournalDatabase& database);

    const CatchesTable& catches() const;

    // Every row, in the order the database gives them.
    QList<CatchPtr> getAll();
    // Insert-or-update on "id": every column is written, a none clears its column.
    void upsert(const Catch& record);
    // One batch, in its own transaction or inside the caller's; nothing for an empty list.
    void upsertMany(const QList<CatchPtr>& records);
    void deleteById(const QString& id);
    void clearAll();

private:
    JournalDatabase& m_database;
};

} // namespace tarnwick
