/*
 * Describes the catches table to the SQL layer and converts between result rows, CatchRow values
 * and the companions used for writing. tableSchema defines the columns, the CatchesTable
 * constructor hands that schema to its base, and map and validateIntegrity work against it. The
 * row and companion classes pass themselves to the sql_fields helpers for columns, JSON, text and
 * hash. A new column therefore has to be added to the schema, to map, to insert and to both
 * forEachField lists together.
 */
#include "data/catches_table.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

// A none is left out here instead of becoming NULL, so an update built from these values would not
// clear that column; the companion form can.
SqlColumnValues CatchRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

// The date differs in unit from the column: 1715927400 stored seconds appear here as 1715927400000
// milliseconds.
json::Json CatchRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString CatchRow::toString() const {
    return sql_fields::rowText("CatchRow", *this);
}

size_t qHash(const CatchRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// An omitted optional argument stays absent, which is not the same as a present none: without
// species the column is not mentioned, while a given none writes NULL. Without imagePathsJson the
// column default, an empty JSON array, applies. rowid is not a parameter and stays absent.
CatchesCompanion CatchesCompanion::insert(QString id, QString title, double latitude, double longitude, DateTime date, CompanionValue<std::optional<QString>> species, CompanionValue<std::optional<QString>> description, CompanionValue<std::optional<double>> weightGrams, CompanionValue<std::optional<double>> lengthMm, CompanionValue<std::optional<QString>> method, CompanionValue<std::optional<QString>> bait, CompanionValue<std::optional<QString>> rig, CompanionValue<QString> imagePathsJson) {
    CatchesCompanion c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.species = std::move(species);
    c.description = std::move(description);
    c.weightGrams = std::move(weightGrams);
    c.lengthMm = std::move(lengthMm);
    c.method = std::move(method);
    c.bait = std::move(bait);
    c.rig = std::move(rig);
    c.latitude = std::move(latitude);
    c.longitude = std::move(longitude);
    c.imagePathsJson = std::move(imagePathsJson);
    c.date = std::move(date);
    return c;
}

SqlColumnValues CatchesCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString CatchesCompanion::toString() const {
    return sql_fields::companionText("CatchesCompanion", *this);
}

CatchesTable::CatchesTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

// Built once on the first call and shared by every table object, aliases included. Each entry
// gives the column name, the field name, the type, whether NULL is allowed and the SQL default,
// which is why '[]' carries its own quotes. The companion's rowid is not listed.
const SqlTableSchema& CatchesTable::tableSchema() {
    static const SqlTableSchema schema{
        QStringLiteral("catches"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("title"), QStringLiteral("title"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("species"), QStringLiteral("species"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("description"), QStringLiteral("description"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("weight_grams"), QStringLiteral("weightGrams"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("length_mm"), QStringLiteral("lengthMm"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("method"), QStringLiteral("method"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("bait"), QStringLiteral("bait"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("rig"), QStringLiteral("rig"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("latitude"), QStringLiteral("latitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("longitude"), QStringLiteral("longitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("image_paths_json"), QStringLiteral("imagePathsJson"), SqlType::Text, false, QStringLiteral("'[]'")},
            {QStringLiteral("date"), QStringLiteral("date"), SqlType::Integer, false, std::nullopt},
        },
        {QStringLiteral("id")},
    };
    return schema;
}

// Only present values reach the check: an absent field is missing from the list, while a present
// none shows up as NULL.
void CatchesTable::validateIntegrity(const CatchesCompanion& companion, bool isInserting) const {
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

// Keys are SQL column names, so with the prefix "c" the weight is read from "c.weight_grams". The
// choice of text or optText, real or optReal has to follow the nullable flags in tableSchema. The
// date column holds whole seconds and is converted last.
CatchRow CatchesTable::map(const SqlRow& row, const std::optional<QString>& tablePrefix) const {
    CatchRow out;
    out.id = row.text(columnKey(QStringLiteral("id"), tablePrefix));
    out.title = row.text(columnKey(QStringLiteral("title"), tablePrefix));
    out.species = row.optText(columnKey(QStringLiteral("species"), tablePrefix));
    out.description = row.optText(columnKey(QStringLiteral("description"), tablePrefix));
    out.weightGrams = row.optReal(columnKey(QStringLiteral("weight_grams"), tablePrefix));
    out.lengthMm = row.optReal(columnKey(QStringLiteral("length_mm"), tablePrefix));
    out.method = row.optText(columnKey(QStringLiteral("method"), tablePrefix));
    out.bait = row.optText(columnKey(QStringLiteral("bait"), tablePrefix));
    out.rig = row.optText(columnKey(QStringLiteral("rig"), tablePrefix));
    out.latitude = row.real(columnKey(QStringLiteral("latitude"), tablePrefix));
    out.longitude = row.real(columnKey(QStringLiteral("longitude"), tablePrefix));
    out.imagePathsJson = row.text(columnKey(QStringLiteral("image_paths_json"), tablePrefix));
    out.date = sqlDateTimeFromSeconds(row.int64(columnKey(QStringLiteral("date"), tablePrefix)));
    return out;
}

// The new object shares this one's database and schema and differs only in its alias, so
// operator== treats it as another table when the aliased names differ.
CatchesTable CatchesTable::createAlias(const QString& alias) const {
    return CatchesTable(attachedDatabase(), alias);
}

} // namespace tarnwick
