/*
 * Describes the key-value table journal_migration_states and carries its data between result rows,
 * row structs and companions. Conversions to columns, JSON and text go through the shared
 * sql_fields helpers, whereas map reads the columns one by one. A new column therefore needs the
 * same name in the schema, in map and in both forEachField lists.
 */
#include "data/journal_migration_states_table.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

SqlColumnValues JournalMigrationStateRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

json::Json JournalMigrationStateRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString JournalMigrationStateRow::toString() const {
    return sql_fields::rowText("JournalMigrationStateRow", *this);
}

// Must agree with operator==, which compares all fields: equal rows have to hash alike in Qt's
// hash containers.
size_t qHash(const JournalMigrationStateRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// rowid is not set and stays absent, so SQLite assigns it.
JournalMigrationStatesCompanion JournalMigrationStatesCompanion::insert(QString key, QString value) {
    JournalMigrationStatesCompanion c;
    c.key = std::move(key);
    c.value = std::move(value);
    return c;
}

SqlColumnValues JournalMigrationStatesCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString JournalMigrationStatesCompanion::toString() const {
    return sql_fields::companionText("JournalMigrationStatesCompanion", *this);
}

JournalMigrationStatesTable::JournalMigrationStatesTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

const SqlTableSchema& JournalMigrationStatesTable::tableSchema() {
    // Built on the first call and shared afterwards, so its address can be kept, as
    // allSchemaEntities does. A column lists its SQL name, field name, type, whether NULL is
    // allowed and its SQL default. The closing list is the primary key, on which setMigrationState
    // relies to replace a row.
    static const SqlTableSchema schema{
        QStringLiteral("journal_migration_states"),
        {
            {QStringLiteral("key"), QStringLiteral("key"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("value"), QStringLiteral("value"), SqlType::Text, false, std::nullopt},
        },
        {QStringLiteral("key")},
    };
    return schema;
}

void JournalMigrationStatesTable::validateIntegrity(const JournalMigrationStatesCompanion& companion, bool isInserting) const {
    // Absent fields do not appear in toColumns(), so isInserting goes along to tell an insert from
    // a partial update.
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

JournalMigrationStateRow JournalMigrationStatesTable::map(const SqlRow& row, const std::optional<QString>& tablePrefix) const {
    JournalMigrationStateRow out;
    // Lookup uses the SQL column name; with the prefix m this reads "m.key".
    out.key = row.text(columnKey(QStringLiteral("key"), tablePrefix));
    out.value = row.text(columnKey(QStringLiteral("value"), tablePrefix));
    return out;
}

// Returns a separate table object on the same database. Equality compares aliased names, so it
// differs from the original unless the names match.
JournalMigrationStatesTable JournalMigrationStatesTable::createAlias(const QString& alias) const {
    return JournalMigrationStatesTable(attachedDatabase(), alias);
}

} // namespace tarnwick
