#pragma once
// The part every table class shares: the database it is attached to, an optional alias and its
// column objects, described by a static SqlTableSchema.

#include "core/sql/sql_row.h"
#include "core/sql/sql_table_schema.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

class SqlDatabase;

struct SqlColumn {
    QString name;
    QString tableName; // the alias when the table has one
    bool nullable = false;
    SqlType type = SqlType::Text;
    std::optional<QString> defaultSql;
};

class SqlTable {
public:
    SqlTable(SqlDatabase* database, const SqlTableSchema& schema, std::optional<QString> alias)
        : m_database(database), m_schema(&schema), m_alias(std::move(alias)) {}

    SqlDatabase* attachedDatabase() const { return m_database; }
    const SqlTableSchema& schema() const { return *m_schema; }
    const std::optional<QString>& alias() const { return m_alias; }
    QString aliasedName() const { return m_alias.value_or(m_schema->name); }
    const QString& actualTableName() const { return m_schema->name; }
    QStringList primaryKey() const { return m_schema->primaryKey; }
    QList<SqlColumn> columns() const;

protected:
    // The key of a column in a result row: "prefix.column" with a prefix, else the column.
    static QString columnKey(const QString& column, const std::optional<QString>& tablePrefix);

private:
    SqlDatabase* m_database;
    const SqlTableSchema* m_schema;
    std::optional<QString> m_alias;
};

size_t qHash(const SqlTable& table, size_t seed = 0);

} // namespace tarnwick
