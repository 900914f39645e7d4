/*
 * Describes the `venues` and `migration_states` tables as static schemas and moves values between
 * result rows, row structs and companions. On the way out, a companion becomes column values,
 * which the table checks against its schema through validateIntegrity. On the way in, map() picks
 * each column out of a result row by name. The schemas, map() and the forEachField lists in the
 * header all spell out the same column names, so a renamed or added column has to change in each
 * of them.
 */
#include "venues/data/venue_tables.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

namespace {

// Takes the column name first and the field name second, the reverse of the order in forEachField.
// A column is NOT NULL unless nullable is passed as true. defaultSql and checkSql are SQL text,
// not values, so a text default brings its own quotes: "'[]'" is the two-character string [].
SqlColumnSpec column(const char* name, const char* field, SqlType type, bool nullable = false,
                     std::optional<QString> defaultSql = std::nullopt, std::optional<QString> checkSql = std::nullopt,
                     SqlColumnCheck check = {}) {
    return SqlColumnSpec{QString::fromLatin1(name), QString::fromLatin1(field), type, nullable,
                         std::move(defaultSql), std::move(checkSql), std::move(check)};
}

// Tests for presence, not for zero: a NULL column stays none, while a stored 0 is still converted
// to a date-time.
std::optional<DateTime> optDate(const std::optional<qint64>& seconds) {
    if (!seconds) return std::nullopt;
    return sqlDateTimeFromSeconds(*seconds);
}

} // namespace

// ---- venues

SqlColumnValues VenueRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

json::Json VenueRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString VenueRow::toString() const {
    return sql_fields::rowText("VenueRow", *this);
}

size_t qHash(const VenueRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// Sets the eight columns that are neither nullable nor given a default in the schema. The other
// ten, and rowid, stay absent, so a plain insert leaves them to NULL or to their SQL default, for
// example an empty description and ranking 0.
VenuesCompanion VenuesCompanion::insert(QString id, QString name, QString type, QString region, QString country,
                                        double latitude, double longitude, QString visibility) {
    VenuesCompanion c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.type = std::move(type);
    c.region = std::move(region);
    c.country = std::move(country);
    c.latitude = latitude;
    c.longitude = longitude;
    c.visibility = std::move(visibility);
    return c;
}

SqlColumnValues VenuesCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString VenuesCompanion::toString() const {
    return sql_fields::companionText("VenuesCompanion", *this);
}

// tableSchema() is static, so it can be called here while the base class is still being
// constructed.
VenuesTable::VenuesTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

// Built once, on the first call, and kept until the program ends, so the returned reference can be
// held. A NOT NULL column added here without a default must also be added to
// VenuesCompanion::insert, or companions made by it would lack a required column.
const SqlTableSchema& VenuesTable::tableSchema() {
    static const SqlTableSchema schema{
        QStringLiteral("venues"),
        {
            column("id", "id", SqlType::Text),
            column("name", "name", SqlType::Text),
            column("type", "type", SqlType::Text),
            column("region", "region", SqlType::Text),
            // Checked before every write by the layer, not by SQL.
            column("country", "country", SqlType::Text, false, std::nullopt, std::nullopt, sqlExactLengthCheck(2)),
            column("latitude", "latitude", SqlType::Real),
            column("longitude", "longitude", SqlType::Real),
            column("description", "description", SqlType::Text, false, QStringLiteral("''")),
            column("fish_species_json", "fishSpeciesJson", SqlType::Text, false, QStringLiteral("'[]'")),
            column("boundary_points_json", "boundaryPointsJson", SqlType::Text, true),
            column("hidden", "hidden", SqlType::Integer, false, QStringLiteral("0"), QStringLiteral("\"hidden\" IN (0, 1)")),
            column("visibility", "visibility", SqlType::Text),
            column("published_by", "publishedBy", SqlType::Text, true),
            column("published_at", "publishedAt", SqlType::Integer, true),
            column("published_version", "publishedVersion", SqlType::Integer, true),
            column("is_downloaded", "isDownloaded", SqlType::Integer, false, QStringLiteral("0"),
                   QStringLiteral("\"is_downloaded\" IN (0, 1)")),
            column("image_paths_json", "imagePathsJson", SqlType::Text, false, QStringLiteral("'[]'")),
            column("ranking", "ranking", SqlType::Integer, false, QStringLiteral("0")),
        },
        {QStringLiteral("id")},
    };
    return schema;
}

// Only the columns present in the companion reach the check. One that holds nothing but ranking is
// therefore refused when isInserting is true, because id, name and the other required columns are
// missing.
void VenuesTable::validateIntegrity(const VenuesCompanion& companion, bool isInserting) const {
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

// The prefix must match the way the query named its result columns: with none the id is looked up
// as "id", with prefix "v" as "v.id". Columns declared nullable are read through the opt readers,
// so their NULL arrives as none; the JSON columns stay raw text here.
VenueRow VenuesTable::map(const SqlRow& row, const std::optional<QString>& p) const {
    VenueRow out;
    out.id = row.text(columnKey("id", p));
    out.name = row.text(columnKey("name", p));
    out.type = row.text(columnKey("type", p));
    out.region = row.text(columnKey("region", p));
    out.country = row.text(columnKey("country", p));
    out.latitude = row.real(columnKey("latitude", p));
    out.longitude = row.real(columnKey("longitude", p));
    out.description = row.text(columnKey("description", p));
    out.fishSpeciesJson = row.text(columnKey("fish_species_json", p));
    out.boundaryPointsJson = row.optText(columnKey("boundary_points_json", p));
    // SQLite has no boolean type, so flags are stored as 0 or 1 and any non-zero integer reads as
    // true.
    out.hidden = row.int64(columnKey("hidden", p)) != 0;
    out.visibility = row.text(columnKey("visibility", p));
    out.publishedBy = row.optText(columnKey("published_by", p));
    out.publishedAt = optDate(row.optInt64(columnKey("published_at", p)));
    out.publishedVersion = row.optInt64(columnKey("published_version", p));
    out.isDownloaded = row.int64(columnKey("is_downloaded", p)) != 0;
    out.imagePathsJson = row.text(columnKey("image_paths_json", p));
    out.ranking = row.int64(columnKey("ranking", p));
    return out;
}

// The alias is bound to the same database pointer as this table; only the name used in queries
// differs.
VenuesTable VenuesTable::createAlias(const QString& alias) const {
    return VenuesTable(attachedDatabase(), alias);
}

// ---- migration_states

SqlColumnValues MigrationStateRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

json::Json MigrationStateRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString MigrationStateRow::toString() const {
    return sql_fields::rowText("MigrationStateRow", *this);
}

size_t qHash(const MigrationStateRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// Both columns are required and have no default, so this form leaves only rowid absent.
MigrationStatesCompanion MigrationStatesCompanion::insert(QString key, QString value) {
    MigrationStatesCompanion c;
    c.key = std::move(key);
    c.value = std::move(value);
    return c;
}

SqlColumnValues MigrationStatesCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString MigrationStatesCompanion::toString() const {
    return sql_fields::companionText("MigrationStatesCompanion", *this);
}

MigrationStatesTable::MigrationStatesTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

// Same lifetime as the venues schema. The key column identifies a mark, so writing a mark again
// updates its row instead of adding a second one.
const SqlTableSchema& MigrationStatesTable::tableSchema() {
    static const SqlTableSchema schema{
        QStringLiteral("migration_states"),
        {column("key", "key", SqlType::Text), column("value", "value", SqlType::Text)},
        {QStringLiteral("key")},
    };
    return schema;
}

void MigrationStatesTable::validateIntegrity(const MigrationStatesCompanion& companion, bool isInserting) const {
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

// The values fill the struct in declaration order, key and then value. Both are strings, so
// swapping them would still compile.
MigrationStateRow MigrationStatesTable::map(const SqlRow& row, const std::optional<QString>& p) const {
    return MigrationStateRow{row.text(columnKey("key", p)), row.text(columnKey("value", p))};
}

MigrationStatesTable MigrationStatesTable::createAlias(const QString& alias) const {
    return MigrationStatesTable(attachedDatabase(), alias);
}

} // namespace tarnwick
