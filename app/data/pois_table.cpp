/*
 * Describes the pois table and carries its data between result rows, row structs and companions.
 * Tags stay raw JSON text at this level; poiFromRow and poiToCompanion do the parsing and
 * encoding. Creation times are stored as whole seconds and become DateTime in map. The schema, map
 * and the forEachField lists must name the same columns.
 */
#include "data/pois_table.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

SqlColumnValues PoiRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

json::Json PoiRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString PoiRow::toString() const {
    return sql_fields::rowText("PoiRow", *this);
}

// Has to stay consistent with the field-by-field operator==, or equal rows would be treated as
// different in hash containers.
size_t qHash(const PoiRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// label and tagsJson come last because they have default arguments, so the parameter order differs
// from the column order. Leaving tagsJson out keeps it absent, and an insert then takes the column
// default.
PoisCompanion PoisCompanion::insert(QString id, QString venueName, QString type, double latitude, double longitude, DateTime createdAt, CompanionValue<std::optional<QString>> label, CompanionValue<QString> tagsJson) {
    PoisCompanion c;
    c.id = std::move(id);
    c.venueName = std::move(venueName);
    c.type = std::move(type);
    c.label = std::move(label);
    c.tagsJson = std::move(tagsJson);
    c.latitude = std::move(latitude);
    c.longitude = std::move(longitude);
    c.createdAt = std::move(createdAt);
    return c;
}

SqlColumnValues PoisCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString PoisCompanion::toString() const {
    return sql_fields::companionText("PoisCompanion", *this);
}

PoisTable::PoisTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

const SqlTableSchema& PoisTable::tableSchema() {
    // The default '[]' carries its own SQL quotes and stands for the text [], an empty array that
    // decodeTextList accepts as no tags. Only label allows NULL.
    static const SqlTableSchema schema{
        QStringLiteral("pois"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("venue_name"), QStringLiteral("venueName"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("type"), QStringLiteral("type"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("label"), QStringLiteral("label"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("tags_json"), QStringLiteral("tagsJson"), SqlType::Text, false, QStringLiteral("'[]'")},
            {QStringLiteral("latitude"), QStringLiteral("latitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("longitude"), QStringLiteral("longitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("created_at"), QStringLiteral("createdAt"), SqlType::Integer, false, std::nullopt},
        },
        {QStringLiteral("id")},
    };
    return schema;
}

void PoisTable::validateIntegrity(const PoisCompanion& companion, bool isInserting) const {
    // The companion is reduced to its present columns first, so the check judges what would be
    // written.
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

PoiRow PoisTable::map(const SqlRow& row, const std::optional<QString>& tablePrefix) const {
    PoiRow out;
    out.id = row.text(columnKey(QStringLiteral("id"), tablePrefix));
    out.venueName = row.text(columnKey(QStringLiteral("venue_name"), tablePrefix));
    out.type = row.text(columnKey(QStringLiteral("type"), tablePrefix));
    // optText because label may be NULL; the required text columns use text, which fails on NULL.
    out.label = row.optText(columnKey(QStringLiteral("label"), tablePrefix));
    // Not parsed here, so malformed tags surface later, in poiFromRow.
    out.tagsJson = row.text(columnKey(QStringLiteral("tags_json"), tablePrefix));
    out.latitude = row.real(columnKey(QStringLiteral("latitude"), tablePrefix));
    out.longitude = row.real(columnKey(QStringLiteral("longitude"), tablePrefix));
    // Read as a required integer, unlike the optional date of a pending photo. For example, 86400
    // becomes 1970-01-02 00:00 UTC.
    out.createdAt = sqlDateTimeFromSeconds(row.int64(columnKey(QStringLiteral("created_at"), tablePrefix)));
    return out;
}

// Useful when one statement names the table twice; map then needs the alias as its prefix to find
// the right columns.
PoisTable PoisTable::createAlias(const QString& alias) const {
    return PoisTable(attachedDatabase(), alias);
}

} // namespace tarnwick
