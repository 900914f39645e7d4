#pragma once
// The statements the four journal DAOs share: read rows into records, insert-or-update one record
// or a list in one batch, delete by identifier, delete all.

#include "core/sql/sql_database.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick::journal_dao {

template <typename Table, typename FromRow>
auto readRecords(SqlDatabase& sql, const Table& table, const QString& whereSql, const QList<SqlValue>& params, FromRow fromRow) {
    using Ptr = decltype(fromRow(table.map(std::declval<const SqlRow&>())));
    const auto rows = sql.select(table.schema().selectSql(whereSql), params);
    QList<Ptr> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.append(fromRow(table.map(row)));
    return out;
}

template <typename Table, typename Record, typename ToCompanion>
void upsertOne(SqlDatabase& sql, const Table& table, const Record& record, ToCompanion toCompanion) {
    sql.insertOrUpdate(table.schema(), toCompanion(record).toColumns());
}

// Every companion is built and checked before the batch runs; an empty list runs nothing.
template <typename Table, typename Record, typename ToCompanion>
void upsertAll(SqlDatabase& sql, const Table& table, const QList<std::shared_ptr<Record>>& records, ToCompanion toCompanion) {
    sql.batch([&](SqlBatch& batch) {
        for (const auto& record : records)
            batch.insertOrUpdate(table.schema(), toCompanion(*record).toColumns());
    });
}

template <typename Table>
void deleteWhereId(SqlDatabase& sql, const Table& table, const QString& id) {
    sql.execute(QStringLiteral("DELETE FROM ") + sqlQuoteIdentifier(table.actualTableName()) + QStringLiteral(" WHERE \"id\" = ?"), {id});
}

template <typename Table>
void deleteAll(SqlDatabase& sql, const Table& table) {
    sql.execute(QStringLiteral("DELETE FROM ") + sqlQuoteIdentifier(table.actualTableName()));
}

} // namespace tarnwick::journal_dao
