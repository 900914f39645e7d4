/*
 * Queues SQL texts with their parameters in call order; for table writes, both come from the same
 * column list.
 */
#include "core/sql/sql_batch.h"

namespace tarnwick {

// Keeps the list's order, because parameters are matched to the statement by position.
static QList<SqlValue> valuesOf(const SqlColumnValues& values) {
    QList<SqlValue> params;
    params.reserve(values.size());
    for (const auto& pair : values)
        params.append(pair.second);
    return params;
}

void SqlBatch::execute(QString sql, QList<SqlValue> params) {
    m_entries.append({std::move(sql), std::move(params)});
}

void SqlBatch::insert(const SqlTableSchema& table, const SqlColumnValues& values) {
    // Must come before the append: when it throws, the batch gains no entry.
    table.checkIntegrity(values, true);
    m_entries.append({table.insertSql(values), valuesOf(values)});
}

void SqlBatch::insertOrUpdate(const SqlTableSchema& table, const SqlColumnValues& values) {
    table.checkIntegrity(values, true);
    m_entries.append({table.upsertSql(values), valuesOf(values)});
}

} // namespace tarnwick
