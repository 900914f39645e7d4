#pragma once
// The table journal_migration_states: one row per one-time migration.
// Table class, row class and companion class (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct JournalMigrationStateRow {
    QString key;
    QString value;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const JournalMigrationStateRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("key", QStringLiteral("key"), key);
        f("value", QStringLiteral("value"), value);
    }
};

size_t qHash(const JournalMigrationStateRow& row, size_t seed = 0);

struct JournalMigrationStatesCompanion {
    CompanionValue<QString> key;
    CompanionValue<QString> value;
    CompanionValue<qint64> rowid;

    // The insert form: the required columns as plain values, the others absent unless given.
    static JournalMigrationStatesCompanion insert(QString key,
                          QString value);

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const JournalMigrationStatesCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("key", QStringLiteral("key"), key);
        f("value", QStringLiteral("value"), value);
        f("rowid", QStringLiteral("rowid"), rowid);
    }
};

class JournalMigrationStatesTable : public SqlTable {
public:
    explicit JournalMigrationStatesTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs.
    void validateIntegrity(const JournalMigrationStatesCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    // A NULL in a NOT NULL column fails the read.
    JournalMigrationStateRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    JournalMigrationStatesTable createAlias(const QString& alias) const;
    bool operator==(const JournalMigrationStatesTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
