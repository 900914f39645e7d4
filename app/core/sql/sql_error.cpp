#include "core/sql/sql_error.h"

#include <QStringList>

#include <sqlite3.h>

#include <cerrno>

namespace tarnwick {

SqlError::SqlError(QString message, int resultCode, int systemError, QString statement)
    : TarnwickError(statement.isEmpty() ? message : message + QStringLiteral(" while running: ") + statement),
      m_detail(std::move(message)), m_resultCode(resultCode), m_systemError(systemError), m_statement(std::move(statement)) {}

std::optional<QString> SqlError::reason() const {
    const int primary = m_resultCode & 0xff;
    switch (primary) {
    case SQLITE_FULL:
        return diskFaultReason(ENOSPC);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return diskFaultReason(m_systemError);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        // A file SQLite could open only for reading says no more than that.
        return diskFaultReason(m_systemError != 0 ? m_systemError : EACCES);
    default:
        return std::nullopt;
    }
}

QString SqlError::advice() const {
    return diskFaultAdvice((m_resultCode & 0xff) == SQLITE_FULL ? ENOSPC : m_systemError);
}

// The angler's words for a disk that refused the write, with what to do; SQLite's own words for
// anything else. Never the statement: screens show this (a schema statement runs to a page).
QString SqlError::text() const {
    if (const std::optional<QString> why = reason()) return *why + QStringLiteral(". ") + advice();
    return QStringLiteral("SqlError: ") + m_detail;
}

bool SqlError::refusesTheFile() const {
    switch (m_resultCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

static QString problemsText(const QString& table, const QList<SqlColumnProblem>& problems) {
    QStringList parts;
    for (const auto& p : problems)
        parts << p.field + QStringLiteral(": ") + p.message;
    return QStringLiteral("Invalid data for table ") + table + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

SqlInvalidDataError::SqlInvalidDataError(QString table, QList<SqlColumnProblem> problems)
    : SqlError(problemsText(table, problems)), m_table(std::move(table)), m_problems(std::move(problems)) {}

QString SqlInvalidDataError::text() const {
    return QStringLiteral("InvalidDataException: ") + message();
}

static QString migrationMessage(int stored, int schema) {
    if (stored > schema) {
        return QStringLiteral("The database was written by a newer version of Tarnwick (schema version %1; this "
                              "version reads up to %2)")
            .arg(stored)
            .arg(schema);
    }
    return QStringLiteral("The schema version was raised from %1 to %2 without an upgrade strategy").arg(stored).arg(schema);
}

SqlMigrationError::SqlMigrationError(int storedVersion, int schemaVersion)
    : SqlError(migrationMessage(storedVersion, schemaVersion)),
      m_stored(storedVersion), m_schema(schemaVersion) {}

QString SqlMigrationError::text() const {
    return QStringLiteral("SqlMigrationError: ") + message();
}

SqlTooManyRowsError::SqlTooManyRowsError(qsizetype found)
    : SqlError(QStringLiteral("Expected at most one row, got %1").arg(found)) {}

QString SqlTooManyRowsError::text() const {
    return QStringLiteral("SqlError: ") + message();
}

} // namespace tarnwick
