#pragma once
// One SQLite file on the GUI thread. The file is opened at the first statement (its folder made
// when missing) and the version step runs before that statement: a file without a version gets the
// creation step, a file of another version the upgrade step, each in one transaction together with
// the new PRAGMA user_version, so an interrupted first open leaves nothing half made.
//
// Transactions nest: the outermost is BEGIN/COMMIT, inner ones are savepoints. A body that throws
// undoes its own level and the error goes on; when it leaves the outermost level everything is
// rolled back.

#include "core/sql/sql_batch.h"
#include "core/sql/sql_error.h"
#include "core/sql/sql_row.h"
#include "core/sql/sql_statement.h"
#include "core/sql/sql_table_schema.h"
#include "core/sql/sql_value.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

struct sqlite3;

namespace tarnwick {

class SqlDatabase;

struct SqlMigration {
    int schemaVersion = 1;
    // Runs on a file whose user version is 0.
    std::function<void(SqlDatabase&)> onCreate;
    // Runs on a file of an older version, given the stored one. Without it such a file is refused
    // with SqlMigrationError and left unchanged; a file of a newer version always is.
    std::function<void(SqlDatabase&, int storedVersion, int schemaVersion)> onUpgrade;
};

class SqlDatabase {
public:
    SqlDatabase(QString path, SqlMigration migration);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    // Closes the connection for good; later statements throw SqlError.
    void close();
    bool isClosed() const { return m_closed; }

    // One statement with bound parameters.
    void execute(const QString& sql, const QList<SqlValue>& params = {});
    QList<SqlRow> select(const QString& sql, const QList<SqlValue>& params = {});
    // None for no row, the row for one, SqlTooManyRowsError for more.
    std::optional<SqlRow> selectSingleOrNone(const QString& sql, const QList<SqlValue>& params = {});
    // Streams the rows of a query to `onRow` without building SqlRow objects.
    void forEachRow(const QString& sql, const QList<SqlValue>& params, const std::function<void(SqlStatement&)>& onRow);

    // Checks the values as an insert (SqlInvalidDataError before any SQL), then inserts them or,
    // on a primary-key conflict, updates the stored row in place (its rowid is kept).
    void insertOrUpdate(const SqlTableSchema& table, const SqlColumnValues& values);

    // Rows changed by the last write, and the rowid of the last insert.
    int changes();
    qint64 lastInsertRowId();
    int userVersion();

    template <typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body>;
    int transactionDepth() const { return m_depth; }
    bool inTransaction() const { return m_depth > 0; }

    // Builds the batch (its checks may refuse it before any SQL) and runs it in one transaction,
    // or inside the caller's. An empty batch runs nothing and opens nothing.
    void batch(const std::function<void(SqlBatch&)>& build);
    void runBatch(const SqlBatch& batch);

    // Runs before every statement that may write (each one outside a transaction, and the start
    // of an outermost transaction) and refuses it by throwing: a library this process no longer
    // holds is never written.
    void setWriteGuard(std::function<void()> guard) { m_writeGuard = std::move(guard); }

    // Called with the text of every statement run (never its values); for tests and tracing.
    void setStatementListener(std::function<void(const QString&)> listener) { m_listener = std::move(listener); }

    // The raw connection (opened, version step done), for code that must speak the C API.
    sqlite3* handle();

    // How long every connection waits for another's lock before a statement fails (SQLITE_BUSY).
    static std::chrono::milliseconds busyTimeout();
    // Applies to connections opened afterwards (tests shorten it).
    static void _setBusyTimeoutForTesting(std::chrono::milliseconds timeout);

private:
    void ensureOpen();
    void runVersionStep();
    void closeHandle() noexcept;
    void checkTransactionAlive();
    std::unique_ptr<SqlStatement> takeStatement(const QString& sql);
    void giveBack(std::unique_ptr<SqlStatement> statement);
    void runOne(const QString& sql, const QList<SqlValue>& params);

    void beginLevel();
    void commitLevel();
    void rollbackLevel() noexcept;

    QString m_path;
    SqlMigration m_migration;
    sqlite3* m_db = nullptr;
    bool m_closed = false;
    int m_depth = 0;
    std::function<void(const QString&)> m_listener;
    std::function<void()> m_writeGuard;
    // Prepared statements by SQL text; a statement in use is taken out, so nested use prepares anew.
    std::unordered_map<QString, std::unique_ptr<SqlStatement>> m_cache;
};

template <typename Body>
auto SqlDatabase::transaction(Body&& body) -> std::invoke_result_t<Body> {
    using Result = std::invoke_result_t<Body>;
    beginLevel();
    if constexpr (std::is_void_v<Result>) {
        try {
            body();
        } catch (...) {
            rollbackLevel();
            throw;
        }
        commitLevel();
    } else {
        std::optional<std::remove_cvref_t<Result>> result;
        try {
            result.emplace(body());
        } catch (...) {
            rollbackLevel();
            throw;
        }
        commitLevel();
        return std::move(*result);
    }
}

} // namespace tarnwick
