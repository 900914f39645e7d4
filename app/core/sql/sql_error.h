#pragma once
// Errors of the SQL layer. Every SQLite failure becomes an SqlError carrying SQLite's extended
// result code; refused writes (integrity checks that run before any SQL) are SqlInvalidDataError.

#include "exceptions/exceptions.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

class SqlError : public TarnwickError {
public:
    // resultCode is SQLite's extended result code, 0 when the failure is the layer's own;
    // systemError the system's error number of the file operation that failed, 0 when none.
    // The statement goes into message() (for what()), never into text(). `file` is the database
    // file, when known: a read-only refusal is told from it, as it is at the time of the error.
    explicit SqlError(QString message, int resultCode = 0, int systemError = 0, QString statement = {}, QString file = {});
    int resultCode() const { return m_resultCode; }
    int systemError() const { return m_systemError; }
    const QString& statement() const { return m_statement; }
    // Why the disk refused a write ("the disk is full", "the disk is read-only", "the folder is
    // not writable"; for a read-only refusal also "the journal was moved or replaced while it was
    // open" and "the journal file is read-only"), none for another cause; and what to do about it.
    std::optional<QString> reason() const;
    QString advice() const;
    // Whether SQLite refused the file itself (corrupt, not a database, cannot be opened or written)
    // rather than failed for the moment (busy, locked, out of memory, an input/output error).
    bool refusesTheFile() const;
    QString text() const override;

private:
    QString m_detail;
    int m_resultCode;
    int m_systemError;
    QString m_statement;
    // What a read-only refusal came from, told when it happened; none when not known.
    std::optional<QString> m_readOnlyReason;
    QString m_readOnlyAdvice;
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
