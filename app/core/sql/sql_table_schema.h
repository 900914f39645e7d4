#pragma once
// How a table is declared to the layer: its columns with their SQL rules, and the integrity check
// that every write's column values pass before any SQL runs. Names here come from our own code,
// never from data; values always travel as bound parameters.

#include "core/sql/sql_error.h"
#include "core/sql/sql_value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnwick {

enum class SqlType { Text, Integer, Real, Blob };

// A per-column check beyond NULL rules: gives the refusal message, or none when the value is fine.
// It sees only present, non-NULL values.
using SqlColumnCheck = std::function<std::optional<QString>(const SqlValue&)>;

struct SqlColumnSpec {
    QString name;                        // SQL column name
    QString fieldName;                   // the row field, named in refusals
    SqlType type = SqlType::Text;
    bool nullable = false;
    std::optional<QString> defaultSql;   // SQL literal of the declared default
    std::optional<QString> checkSql;     // CHECK expression declared in the table
    SqlColumnCheck check;

    // NOT NULL without a default: an insert must give it.
    bool requiredOnInsert() const { return !nullable && !defaultSql; }
};

// Column values of one write, in column order. A column left out is absent: an insert leaves it
// to its default and an update leaves it as stored.
using SqlColumnValues = QList<QPair<QString, SqlValue>>;

// The name under which an insert-or-update refers to the row it proposed.
inline constexpr const char* kSqlExcludedAlias = "excluded";

struct SqlTableSchema {
    QString name;
    QList<SqlColumnSpec> columns;
    QStringList primaryKey;

    const SqlColumnSpec* column(const QString& columnName) const;
    QStringList columnNames() const;

    // "CREATE TABLE IF NOT EXISTS" with every column declared NULL or NOT NULL, the declared
    // defaults and checks, and the primary key as a table constraint after the columns.
    QString createTableSql() const;
    // SELECT of every column in column order, with an optional WHERE clause of our own.
    QString selectSql(const QString& whereSql = {}) const;
    // INSERT of the given columns, optionally as an insert-or-update on the primary key that
    // sets every given column that is not part of the key from the proposed row.
    QString insertSql(const SqlColumnValues& values) const;
    QString upsertSql(const SqlColumnValues& values) const;

    // Refuses the write with SqlInvalidDataError, listing every problem by field name: a NULL in a
    // NOT NULL column, a required column missing from an insert, a failed column check. A column
    // that the table does not have is a programming error (SqlError).
    void checkIntegrity(const SqlColumnValues& values, bool isInserting) const;

    // Statement texts by the column list they were built for, so a batch of many rows of one
    // shape builds its SQL once (GUI thread only, like the whole layer). Not part of the
    // declaration: aggregate initialisation leaves them empty.
    mutable QHash<QStringList, QString> m_insertSql;
    mutable QHash<QStringList, QString> m_upsertSql;
};

// "name" with embedded quotes doubled.
QString sqlQuoteIdentifier(const QString& name);
QString sqlTypeKeyword(SqlType type);

// Column check: a text of exactly `length` UTF-16 code units.
SqlColumnCheck sqlExactLengthCheck(int length);

} // namespace tarnwick
