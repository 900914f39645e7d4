#pragma once
// Errors of the SQL layer. Every SQLite failure becomes an SqlError carrying SQLite's extended
// result code; refused writes (integrity checks that run before any SQL) are SqlInvalidDataError.

#include "exceptions/exceptions.h"

#include <QList>
#include <QString>

namespace tarnwick {

class SqlError : public TarnwickError {
public:
    // resultCode is SQLite's extended result code, 0 when the failure is the layer's own.
    explicit SqlError(QString message, int resultCode = 0) : TarnwickError(std::move(message)), m_resultCode(resultCode) {}
    int resultCode() const { return m_resultCode; }
    // Whether SQLite refused the file itself (corrupt, not a database, cannot be opened or written)
    // rather than failed for the moment (busy, locked, out of memory, an input/output error).
    bool refusesTheFile() const;
    QString text() const override;

private:
    int m_resultCode;
};

// One refused column of a write.
struct SqlColumnProblem {
    QString field;
    QString message;
    bool operator==(const SqlColumnProblem&) const = default;
};

// A write refused by the integrity check before any statement ran.
class SqlInvalidDataError : public SqlError {
public:
    SqlInvalidDataError(QString table, QList<SqlColumnProblem> problems);
    const QString& table() const { return m_table; }
    const QList<SqlColumnProblem>& problems() const { return m_problems; }
    QString text() const override;

private:
    QString m_table;
    QList<SqlColumnProblem> m_problems;
};

// A file whose schema version the database cannot take (no upgrade step for it).
class SqlMigrationError : public SqlError {
public:
    SqlMigrationError(int storedVersion, int schemaVersion);
    int storedVersion() const { return m_stored; }
    int schemaVersion() const { return m_schema; }
    QString text() const override;

private:
    int m_stored;
    int m_schema;
};

// A read of at most one row that found several.
class SqlTooManyRowsError : public SqlError {
public:
    explicit SqlTooManyRowsError(qsizetype found);
    QString text() const override;
};

} // namespace tarnwick
