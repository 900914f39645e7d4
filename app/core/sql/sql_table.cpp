/*
 * Derives a table's column list, result keys and hash from its schema and alias, so two aliases of
 * one table hash from different names.
 */
#include "core/sql/sql_table.h"

#include <QHashFunctions>

namespace tarnwick {

QList<SqlColumn> SqlTable::columns() const {
    QList<SqlColumn> out;
    const QString table = aliasedName();
    for (const auto& c : m_schema->columns)
        out.append({c.name, table, c.nullable, c.type, c.defaultSql});
    return out;
}

// Prefix t and column id give t.id.
QString SqlTable::columnKey(const QString& column, const std::optional<QString>& tablePrefix) {
    return tablePrefix ? *tablePrefix + QLatin1Char('.') + column : column;
}

size_t qHash(const SqlTable& table, size_t seed) {
    return qHashMulti(seed, table.aliasedName(), table.actualTableName());
}

} // namespace tarnwick
