/*
 * Wraps one SQLite statement from prepare to finalize and turns SQLite's error codes into
 * SqlError. The usual path is bindAll, then step until it gives false, reading the columns or
 * currentRow after each true. Column reads refer to the row that the last step reached, and the
 * QString and QByteArray results are copies. SQLite failures pass through throwSqliteError, which
 * reads the details from the connection.
 */
#include "core/sql/sql_statement.h"

#include "core/sql/sql_error.h"

#include <QFile>

#include <sqlite3.h>

namespace tarnwick {

// The details come from the connection's last error, so call this before another SQLite call on
// the same connection replaces them. Without a connection, rc alone gives the code and text.
void throwSqliteError(sqlite3* db, int rc, const QString& context) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw SqlError(detail + QStringLiteral(" (code %1)").arg(code), code, db ? sqlite3_system_errno(db) : 0, context,
                   file ? QFile::decodeName(file) : QString());
}

SqlStatement::SqlStatement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throwSqliteError(db, rc, sql);
    }
    // Blank or comment-only SQL prepares without an error but gives no statement.
    if (!m_stmt)
        throw SqlError(QStringLiteral("Empty statement: ") + sql);
    // One statement per handle: trailing SQL would silently never run.
    for (const char* p = tail; p && *p; ++p) {
        // SELECT 1; ; passes, while SELECT 1; SELECT 2 is refused, and so is a comment after the
        // semicolon.
        if (!QChar::isSpace(uchar(*p)) && *p != ';') {
            // The destructor does not run when the constructor throws, so the handle is released
            // here.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw SqlError(QStringLiteral("More than one statement in: ") + sql);
        }
    }
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(m_stmt);
}

void SqlStatement::fail(int rc) const {
    throwSqliteError(m_db, rc, m_sql);
}

void SqlStatement::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
    case SqlValue::Type::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case SqlValue::Type::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toInt64());
        break;
    case SqlValue::Type::Real:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case SqlValue::Type::Text: {
        // A null pointer would bind NULL; the empty text must stay the empty text.
        const QByteArray utf8 = value.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone before the statement runs.
        rc = sqlite3_bind_text64(m_stmt, index, utf8.isEmpty() ? "" : utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case SqlValue::Type::Blob: {
        const QByteArray& bytes = value.toBlob();
        // A zero-length blob keeps the empty value distinct from NULL.
        rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                             : sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                                   SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqlStatement::bindAll(const QList<SqlValue>& values) {
    // SQLite refuses to bind on a statement that has been stepped and not reset, so the reset
    // comes first.
    reset();
    sqlite3_clear_bindings(m_stmt);
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != values.size())
        throw SqlError(QStringLiteral("Statement takes %1 parameters, %2 given: %3").arg(expected).arg(values.size()).arg(m_sql));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool SqlStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset keeps the connection's message; take it before.
    try {
        fail(rc);
    } catch (...) {
        sqlite3_reset(m_stmt);
        throw;
    }
}

void SqlStatement::run() {
    while (step()) {
    }
}

void SqlStatement::reset() {
    // The return value repeats the error of the last step, which step() has already thrown, so it
    // is dropped.
    sqlite3_reset(m_stmt);
}

int SqlStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString SqlStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

SqlValue::Type SqlStatement::columnType(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return SqlValue::Type::Integer;
    case SQLITE_FLOAT: return SqlValue::Type::Real;
    case SQLITE_TEXT: return SqlValue::Type::Text;
    case SQLITE_BLOB: return SqlValue::Type::Blob;
    default: return SqlValue::Type::Null;
    }
}

bool SqlStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqlStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqlStatement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString SqlStatement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The size is asked for after the text, since sqlite3_column_text may convert the value and
    // change its byte count. Passing it on keeps text after an embedded zero byte.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

QByteArray SqlStatement::columnBlob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; columnValue tells
    // them apart by the type.
    return data ? QByteArray(data, size) : QByteArray();
}

SqlValue SqlStatement::columnValue(int column) const {
    // The type is read first, because SQLite no longer defines it once a column read has converted
    // the value.
    switch (columnType(column)) {
    case SqlValue::Type::Integer: return SqlValue(columnInt64(column));
    case SqlValue::Type::Real: return SqlValue(columnDouble(column));
    case SqlValue::Type::Text: return SqlValue(columnText(column));
    case SqlValue::Type::Blob: return SqlValue::blob(columnBlob(column));
    case SqlValue::Type::Null: break;
    }
    return SqlValue();
}

std::shared_ptr<const QStringList> SqlStatement::columnNames() {
    // Built on the first call and then shared by pointer, so a thousand rows hold one name list,
    // which can outlive the statement.
    if (!m_names) {
        QStringList names;
        for (int i = 0; i < columnCount(); ++i)
            names << columnName(i);
        m_names = std::make_shared<const QStringList>(std::move(names));
    }
    return m_names;
}

SqlRow SqlStatement::currentRow() {
    auto names = columnNames();
    QList<SqlValue> values;
    values.reserve(names->size());
    for (int i = 0; i < names->size(); ++i)
        values.append(columnValue(i));
    return SqlRow(std::move(names), std::move(values));
}

} // namespace tarnwick
