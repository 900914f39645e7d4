#include "core/sql/sql_error.h"

#include <QStringList>

namespace tarnwick {

QString SqlError::text() const {
    return QStringLiteral("SqlError: ") + message();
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

SqlMigrationError::SqlMigrationError(int storedVersion, int schemaVersion)
    : SqlError(QStringLiteral("The schema version was raised from %1 to %2 without an upgrade strategy")
                   .arg(storedVersion)
                   .arg(schemaVersion)),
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
