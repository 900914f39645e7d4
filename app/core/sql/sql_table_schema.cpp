/*
 * Builds the SQL text for a declared table and checks the values of a write against that
 * declaration. checkIntegrity judges the values themselves, while insertSql and upsertSql look at
 * the column names and leave a ? for each value, so the values must be bound in the order of the
 * list. Both keep their finished texts in caches keyed by the name list, so the declaration must
 * not change once a text has been built.
 */
#include "core/sql/sql_table_schema.h"

namespace tarnwick {

// a"b becomes "a""b", which SQL reads as one name.
QString sqlQuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString sqlTypeKeyword(SqlType type) {
    switch (type) {
    case SqlType::Text: return QStringLiteral("TEXT");
    case SqlType::Integer: return QStringLiteral("INTEGER");
    case SqlType::Real: return QStringLiteral("REAL");
    case SqlType::Blob: return QStringLiteral("BLOB");
    }
    return {};
}

// The pointer leads into columns and holds only while that list is unchanged; null means no such
// column.
const SqlColumnSpec* SqlTableSchema::column(const QString& columnName) const {
    for (const auto& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QStringList SqlTableSchema::columnNames() const {
    QStringList names;
    for (const auto& c : columns)
        names << c.name;
    return names;
}

QString SqlTableSchema::createTableSql() const {
    QStringList parts;
    for (const auto& c : columns) {
        QString part = sqlQuoteIdentifier(c.name) + QLatin1Char(' ') + sqlTypeKeyword(c.type) +
                       (c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        // The default and the check go in as raw SQL, so a text default must bring its own quotes,
        // such as 'x'.
        if (c.defaultSql)
            part += QStringLiteral(" DEFAULT ") + *c.defaultSql;
        if (c.checkSql)
            part += QStringLiteral(" CHECK (") + *c.checkSql + QLatin1Char(')');
        parts << part;
    }
    if (!primaryKey.isEmpty()) {
        QStringList keys;
        for (const auto& k : primaryKey)
            keys << sqlQuoteIdentifier(k);
        parts << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + sqlQuoteIdentifier(name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QString SqlTableSchema::selectSql(const QString& whereSql) const {
    QStringList names;
    for (const auto& c : columns)
        names << sqlQuoteIdentifier(c.name);
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  sqlQuoteIdentifier(name);
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    return sql;
}

// The order counts: a, b and b, a are two cache entries, as their marks take the values in a
// different order.
static QStringList namesOf(const SqlColumnValues& values) {
    QStringList names;
    names.reserve(values.size());
    for (const auto& pair : values)
        names << pair.first;
    return names;
}

QString SqlTableSchema::insertSql(const SqlColumnValues& values) const {
    const QStringList key = namesOf(values);
    if (const auto it = m_insertSql.constFind(key); it != m_insertSql.constEnd())
        return *it;
    QStringList names;
    QStringList marks;
    for (const auto& [columnName, value] : values) {
        Q_UNUSED(value);
        // rowid is let through because SQLite has it without a declaration in columns.
        if (columnName != QLatin1String("rowid") && !column(columnName))
            throw SqlError(QStringLiteral("Table %1 has no column %2").arg(name, columnName));
        names << sqlQuoteIdentifier(columnName);
        marks << QStringLiteral("?");
    }
    // SQLite has no form with empty parentheses, so an insert without columns uses DEFAULT VALUES.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO ") + sqlQuoteIdentifier(name) + QStringLiteral(" DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO ") + sqlQuoteIdentifier(name) + QStringLiteral(" (") +
                                  names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                                  QLatin1Char(')');
    m_insertSql.insert(key, sql);
    return sql;
}

// For key id and values id, name the insert is followed by ON CONFLICT("id") DO UPDATE SET "name"
// = excluded."name".
QString SqlTableSchema::upsertSql(const SqlColumnValues& values) const {
    if (primaryKey.isEmpty())
        throw SqlError(QStringLiteral("Table %1 has no primary key to upsert on").arg(name));
    const QStringList cacheKey = namesOf(values);
    if (const auto it = m_upsertSql.constFind(cacheKey); it != m_upsertSql.constEnd())
        return *it;
    QStringList keys;
    for (const auto& k : primaryKey)
        keys << sqlQuoteIdentifier(k);
    QStringList sets;
    for (const auto& [columnName, value] : values) {
        Q_UNUSED(value);
        if (primaryKey.contains(columnName) || columnName == QLatin1String("rowid"))
            continue;
        sets << sqlQuoteIdentifier(columnName) + QStringLiteral(" = ") + QLatin1String(kSqlExcludedAlias) + QLatin1Char('.') +
                    sqlQuoteIdentifier(columnName);
    }
    // insertSql also refuses an unknown column, so a bad list throws before it reaches the upsert
    // cache.
    QString sql = insertSql(values) + QStringLiteral(" ON CONFLICT(") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    // With nothing but key columns or rowid given there is nothing to set, and a row that already
    // has the key stays as it is.
    sql += sets.isEmpty() ? QStringLiteral(" DO NOTHING") : QStringLiteral(" DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    m_upsertSql.insert(cacheKey, sql);
    return sql;
}

// Goes through the declared columns and collects the problems, so one error can name them all. An
// absent column is a problem just on an insert, and a null one is never passed to the column's
// check.
void SqlTableSchema::checkIntegrity(const SqlColumnValues& values, bool isInserting) const {
    qsizetype matched = 0;
    QList<SqlColumnProblem> problems;
    qsizetype next = 0; // values usually come in column order: try the next one first
    for (const auto& c : columns) {
        const SqlValue* given = nullptr;
        // For columns a, b, c and values a, c: a takes the first value, b matches nothing even in
        // the full search, and c takes the second.
        if (next < values.size() && values[next].first == c.name) {
            given = &values[next++].second;
        } else {
            for (const auto& pair : values) {
                if (pair.first == c.name) {
                    given = &pair.second;
                    break;
                }
            }
        }
        if (given)
            ++matched;
        if (!given) {
            if (isInserting && c.requiredOnInsert())
                problems.append({c.fieldName, QStringLiteral("is required but missing")});
            continue;
        }
        if (given->isNull()) {
            if (!c.nullable)
                problems.append({c.fieldName, QStringLiteral("must not be null")});
            continue;
        }
        if (c.check) {
            if (auto message = c.check(*given))
                problems.append({c.fieldName, *message});
        }
    }
    // The names are searched again only when some value was not matched, as with rowid or an
    // unknown column. This comes before the problems are thrown, so an unknown column is reported
    // first.
    if (matched != values.size()) {
        for (const auto& [columnName, value] : values) {
            Q_UNUSED(value);
            if (columnName != QLatin1String("rowid") && !column(columnName))
                throw SqlError(QStringLiteral("Table %1 has no column %2").arg(name, columnName));
        }
    }
    if (!problems.isEmpty())
        throw SqlInvalidDataError(name, problems);
}

// The lambda copies length, so the check stays valid after this call. For length 3, "ab" is too
// short and "abcd" too long.
SqlColumnCheck sqlExactLengthCheck(int length) {
    return [length](const SqlValue& value) -> std::optional<QString> {
        if (value.type() != SqlValue::Type::Text)
            return QStringLiteral("Must be a text");
        const auto size = value.toText().size();
        if (size < length)
            return QStringLiteral("Must at least be %1 characters long.").arg(length);
        if (size > length)
            return QStringLiteral("Must at most be %1 characters long.").arg(length);
        return std::nullopt;
    };
}

} // namespace tarnwick
