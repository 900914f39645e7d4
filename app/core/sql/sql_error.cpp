#include "core/sql/sql_error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// How the angler knows a database file: the journal by that name, another by its file name.
QString databaseNamed(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    if (name == QStringLiteral("journal.db")) return QStringLiteral("the journal");
    return QStringLiteral("the database ") + name;
}

QString fileNamed(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    if (name == QStringLiteral("journal.db")) return QStringLiteral("the journal file");
    return QStringLiteral("the file ") + name;
}

// Why a database SQLite writes no more is read-only, when the file tells (a read-only file or
// disk: SQLite then opened it for reading only and gives no system error). Opening it for writing
// changes nothing and waits on nothing; it meets the same checks SQLite met.
int whyNotWritable(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

} // namespace

SqlError::SqlError(QString message, int resultCode, int systemError, QString statement, QString file)
    : TarnwickError(statement.isEmpty() ? message : message + QStringLiteral(" while running: ") + statement),
      m_detail(std::move(message)), m_resultCode(resultCode), m_systemError(systemError), m_statement(std::move(statement)) {
    if ((resultCode & 0xff) != SQLITE_READONLY) return;
    if (resultCode == SQLITE_READONLY_DBMOVED) {
        // Moved, replaced or deleted under the open connection: what this window would write
        // would go to no file anybody opens. Only opening the library again reads what is there now.
        m_readOnlyReason = databaseNamed(file) + QStringLiteral(" was moved or replaced while it was open");
        m_readOnlyAdvice = QStringLiteral("Open the library again.");
        return;
    }
    if (resultCode == SQLITE_READONLY_DIRECTORY) {
        m_readOnlyReason = diskFaultReason(EACCES);
        m_readOnlyAdvice = diskFaultAdvice(EACCES);
        return;
    }
    if (file.isEmpty()) return;
    const int error = whyNotWritable(file);
    if (error == EROFS) {
        m_readOnlyReason = diskFaultReason(EROFS);
        m_readOnlyAdvice = diskFaultAdvice(EROFS);
    } else if (error == EACCES || error == EPERM) {
        m_readOnlyReason = fileNamed(file) + QStringLiteral(" is read-only");
        m_readOnlyAdvice = QStringLiteral("Make it writable, then open the library again.");
    }
}

std::optional<QString> SqlError::reason() const {
    const int primary = m_resultCode & 0xff;
    if (primary == SQLITE_READONLY) {
        // A file SQLite could open only for reading, for no cause it or the file tells: its words.
        if (m_readOnlyReason) return m_readOnlyReason;
        return m_systemError != 0 ? diskFaultReason(m_systemError) : std::nullopt;
    }
    switch (primary) {
    case SQLITE_FULL:
        return diskFaultReason(ENOSPC);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return diskFaultReason(m_systemError);
    case SQLITE_PERM:
        return diskFaultReason(m_systemError != 0 ? m_systemError : EACCES);
    default:
        return std::nullopt;
    }
}

QString SqlError::advice() const {
    if (m_readOnlyReason) return m_readOnlyAdvice;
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
