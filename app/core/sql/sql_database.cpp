#include "core/sql/sql_database.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace tarnwick {

namespace {
constexpr std::size_t kCacheLimit = 64;

// How long a statement waits for a lock another connection holds before it fails with "database
// is locked". Long enough for a short write of someone else's, short enough not to freeze the
// window for long (statements run on its thread).
std::chrono::milliseconds g_busyTimeout{2000};

QString savepointName(int level) {
    return QStringLiteral("tarnwick_level_%1").arg(level);
}
} // namespace

SqlDatabase::SqlDatabase(QString path, SqlMigration migration)
    : m_path(std::move(path)), m_migration(std::move(migration)) {}

void SqlDatabase::_setBusyTimeoutForTesting(std::chrono::milliseconds timeout) {
    g_busyTimeout = timeout;
}

std::chrono::milliseconds SqlDatabase::busyTimeout() {
    return g_busyTimeout;
}

SqlDatabase::~SqlDatabase() {
    closeHandle();
}

void SqlDatabase::close() {
    closeHandle();
    m_closed = true;
}

void SqlDatabase::closeHandle() noexcept {
    m_cache.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_depth = 0;
}

void SqlDatabase::ensureOpen() {
    if (m_db)
        return;
    if (m_closed)
        throw SqlError(QStringLiteral("The database has been closed"));
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Could not create the folder for the database ") + info.fileName());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const int systemError = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Could not open the database ") + info.fileName() + QStringLiteral(": ") + detail, code,
                       systemError, QString(), m_path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(g_busyTimeout.count()));
    m_db = db;
    try {
        runVersionStep();
    } catch (...) {
        // The next statement tries again from a clean connection.
        closeHandle();
        throw;
    }
}

void SqlDatabase::runVersionStep() {
    const int stored = userVersion();
    const int target = m_migration.schemaVersion;
    if (stored == target)
        return;
    // A file of a newer schema is never relabelled: this version cannot know what the newer one
    // relies on, and a later start of that newer version would find it changed.
    if (stored > target)
        throw SqlMigrationError(stored, target);
    const QString setVersion = QStringLiteral("PRAGMA user_version = %1").arg(target);
    if (stored == 0) {
        transaction([&] {
            if (m_migration.onCreate)
                m_migration.onCreate(*this);
            execute(setVersion);
        });
        return;
    }
    if (!m_migration.onUpgrade)
        throw SqlMigrationError(stored, target);
    transaction([&] {
        m_migration.onUpgrade(*this, stored, target);
        execute(setVersion);
    });
}

sqlite3* SqlDatabase::handle() {
    ensureOpen();
    return m_db;
}

void SqlDatabase::checkTransactionAlive() {
    // SQLite rolls a transaction back by itself after some failures (a full disk, an I/O error);
    // statements must not then run in autocommit mode as if still inside it.
    if (m_depth > 0 && sqlite3_get_autocommit(m_db))
        throw SqlError(QStringLiteral("The transaction was rolled back after an earlier failure"));
}

std::unique_ptr<SqlStatement> SqlDatabase::takeStatement(const QString& sql) {
    if (m_listener)
        m_listener(sql);
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        auto statement = std::move(it->second);
        m_cache.erase(it);
        return statement;
    }
    return std::make_unique<SqlStatement>(m_db, sql);
}

void SqlDatabase::giveBack(std::unique_ptr<SqlStatement> statement) {
    statement->reset();
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    const QString sql = statement->sql();
    m_cache.emplace(sql, std::move(statement));
}

void SqlDatabase::runOne(const QString& sql, const QList<SqlValue>& params) {
    auto statement = takeStatement(sql);
    statement->bindAll(params);
    statement->run();
    giveBack(std::move(statement));
}

void SqlDatabase::execute(const QString& sql, const QList<SqlValue>& params) {
    if (m_depth == 0 && m_writeGuard)
        m_writeGuard();
    ensureOpen();
    checkTransactionAlive();
    runOne(sql, params);
}

QList<SqlRow> SqlDatabase::select(const QString& sql, const QList<SqlValue>& params) {
    ensureOpen();
    checkTransactionAlive();
    auto statement = takeStatement(sql);
    statement->bindAll(params);
    QList<SqlRow> rows;
    while (statement->step())
        rows.append(statement->currentRow());
    giveBack(std::move(statement));
    return rows;
}

std::optional<SqlRow> SqlDatabase::selectSingleOrNone(const QString& sql, const QList<SqlValue>& params) {
    auto rows = select(sql, params);
    if (rows.size() > 1)
        throw SqlTooManyRowsError(rows.size());
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

void SqlDatabase::forEachRow(const QString& sql, const QList<SqlValue>& params,
                             const std::function<void(SqlStatement&)>& onRow) {
    ensureOpen();
    checkTransactionAlive();
    auto statement = takeStatement(sql);
    statement->bindAll(params);
    while (statement->step())
        onRow(*statement);
    giveBack(std::move(statement));
}

void SqlDatabase::insertOrUpdate(const SqlTableSchema& table, const SqlColumnValues& values) {
    table.checkIntegrity(values, true);
    QList<SqlValue> params;
    params.reserve(values.size());
    for (const auto& pair : values)
        params.append(pair.second);
    execute(table.upsertSql(values), params);
}

int SqlDatabase::changes() {
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 SqlDatabase::lastInsertRowId() {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqlDatabase::userVersion() {
    const auto rows = select(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : int(rows.first().values().first().toInt64());
}

void SqlDatabase::beginLevel() {
    // Checked before the file is even opened; inner levels ride on the outermost one's check.
    if (m_depth == 0 && m_writeGuard)
        m_writeGuard();
    ensureOpen();
    checkTransactionAlive();
    const int level = m_depth + 1;
    runOne(level == 1 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + savepointName(level), {});
    m_depth = level;
}

void SqlDatabase::commitLevel() {
    const int level = m_depth;
    try {
        checkTransactionAlive();
        runOne(level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(level), {});
    } catch (...) {
        rollbackLevel();
        throw;
    }
    m_depth = level - 1;
}

void SqlDatabase::rollbackLevel() noexcept {
    const int level = m_depth;
    if (level == 0)
        return;
    m_depth = level - 1;
    if (!m_db || sqlite3_get_autocommit(m_db))
        return; // SQLite already rolled everything back
    try {
        if (level == 1) {
            runOne(QStringLiteral("ROLLBACK"), {});
        } else {
            runOne(QStringLiteral("ROLLBACK TO ") + savepointName(level), {});
            runOne(QStringLiteral("RELEASE ") + savepointName(level), {});
        }
    } catch (...) {
        // Nothing better to do: the error that caused the rollback is the one the caller sees.
    }
}

void SqlDatabase::batch(const std::function<void(SqlBatch&)>& build) {
    SqlBatch b;
    build(b);
    runBatch(b);
}

void SqlDatabase::runBatch(const SqlBatch& batch) {
    if (batch.isEmpty())
        return;
    transaction([&] {
        // Consecutive entries of one statement text share one prepared statement.
        std::unique_ptr<SqlStatement> statement;
        for (const auto& entry : batch.entries()) {
            if (!statement || statement->sql() != entry.sql) {
                if (statement)
                    giveBack(std::move(statement));
                statement = takeStatement(entry.sql);
            } else if (m_listener) {
                m_listener(entry.sql);
            }
            statement->bindAll(entry.params);
            statement->run();
        }
        if (statement)
            giveBack(std::move(statement));
    });
}

} // namespace tarnwick
