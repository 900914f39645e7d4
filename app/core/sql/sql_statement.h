#pragma once
// An RAII prepared statement. Values only ever reach SQL as bound parameters.

#include "core/sql/sql_row.h"
#include "core/sql/sql_value.h"

#include <QList>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tarnwick {

class SqlStatement {
public:
    // Prepares one statement; SqlError on a syntax error or a missing table.
    SqlStatement(sqlite3* db, const QString& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    const QString& sql() const { return m_sql; }

    // Binds parameter `index` (1-based).
    void bind(int index, const SqlValue& value);
    // Resets, clears and binds all parameters in order; the count must match.
    void bindAll(const QList<SqlValue>& values);

    // Runs one step: true while a row is available, false when done. SqlError on failure.
    bool step();
    // Runs to the end, ignoring rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    SqlValue::Type columnType(int column) const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    SqlValue columnValue(int column) const;

    // The column names of the result, shared by every row read from this statement.
    std::shared_ptr<const QStringList> columnNames();
    SqlRow currentRow();

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    std::shared_ptr<const QStringList> m_names;
};

// SqlError for the last failure on a connection.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc, const QString& context);

} // namespace tarnwick
