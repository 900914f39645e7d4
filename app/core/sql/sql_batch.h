#pragma once
// Statements collected first and run together in one transaction. Integrity checks run while the
// batch is built, so a refused write stops the batch before any SQL runs.

#include "core/sql/sql_table_schema.h"
#include "core/sql/sql_value.h"

#include <QList>
#include <QString>

namespace tarnwick {

class SqlBatch {
public:
    struct Entry {
        QString sql;
        QList<SqlValue> params;
    };

    void execute(QString sql, QList<SqlValue> params = {});
    // Checks the values as an insert, then adds an INSERT of them.
    void insert(const SqlTableSchema& table, const SqlColumnValues& values);
    // Checks the values as an insert, then adds an insert-or-update on the primary key.
    void insertOrUpdate(const SqlTableSchema& table, const SqlColumnValues& values);

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
};

} // namespace tarnwick
