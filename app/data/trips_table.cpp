/*
 * Describes the trips table to the SQL layer and converts between result rows, TripRow and
 * TripsCompanion. The conversions out of the two value types go through the sql_fields helpers,
 * while reading a row is spelled out column by column in map. A column is therefore named in the
 * schema, in map, in the insert form and in the field walk of both value types, and a change to
 * one has to be carried to the others. Dates are stored as whole seconds in integer columns.
 */
#include "data/trips_table.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

// An empty optional is missing from this result, so writing these columns can't clear a stored
// value; a companion holding a present none can.
SqlColumnValues TripRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

// The keys here are the camel-case field names, not the column names, and dates are in
// milliseconds, whereas the table stores seconds. The two forms can't be swapped.
json::Json TripRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString TripRow::toString() const {
    return sql_fields::rowText("TripRow", *this);
}

// Lets rows serve as keys in QHash and QSet, which need rows that compare equal to give the same
// hash for the same seed.
size_t qHash(const TripRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// The five columns that may not be NULL are plain parameters, so a caller can't leave one out by
// accident. The arguments are positional and many share a type, so swapping latitude and
// longitude, or two of the measurements, still compiles. The companion's rowid isn't a parameter
// and keeps its default.
TripsCompanion TripsCompanion::insert(QString id, DateTime date, DateTime normalizedDate, double latitude, double longitude, CompanionValue<std::optional<double>> temperatureHighCelsius, CompanionValue<std::optional<double>> temperatureLowCelsius, CompanionValue<std::optional<qint64>> weatherCode, CompanionValue<std::optional<QString>> conditions, CompanionValue<std::optional<double>> windSpeedKmh, CompanionValue<std::optional<double>> windDirectionDegrees, CompanionValue<std::optional<double>> pressureHpa, CompanionValue<std::optional<double>> humidityPercent, CompanionValue<std::optional<double>> precipitationMm, CompanionValue<std::optional<QString>> venueName) {
    TripsCompanion c;
    c.id = std::move(id);
    c.date = std::move(date);
    c.normalizedDate = std::move(normalizedDate);
    c.latitude = std::move(latitude);
    c.longitude = std::move(longitude);
    // From here on the wrapper itself is handed over, which keeps three cases apart: an absent
    // value leaves the column out of the statement, a present none writes NULL, and a present
    // number writes that number.
    c.temperatureHighCelsius = std::move(temperatureHighCelsius);
    c.temperatureLowCelsius = std::move(temperatureLowCelsius);
    c.weatherCode = std::move(weatherCode);
    c.conditions = std::move(conditions);
    c.windSpeedKmh = std::move(windSpeedKmh);
    c.windDirectionDegrees = std::move(windDirectionDegrees);
    c.pressureHpa = std::move(pressureHpa);
    c.humidityPercent = std::move(humidityPercent);
    c.precipitationMm = std::move(precipitationMm);
    c.venueName = std::move(venueName);
    return c;
}

SqlColumnValues TripsCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString TripsCompanion::toString() const {
    return sql_fields::companionText("TripsCompanion", *this);
}

// The base class is built from tableSchema(), which can be called this early because it is static
// and needs no finished object.
TripsTable::TripsTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

const SqlTableSchema& TripsTable::tableSchema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and tables and aliases share one schema. In a column entry the SQL name comes first,
    // then the field name, the type and whether NULL is allowed. That flag is false for the first
    // five columns and true for the other ten, matching the plain and the optional fields of
    // TripRow.
    static const SqlTableSchema schema{
        QStringLiteral("trips"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("date"), QStringLiteral("date"), SqlType::Integer, false, std::nullopt},
            {QStringLiteral("normalized_date"), QStringLiteral("normalizedDate"), SqlType::Integer, false, std::nullopt},
            {QStringLiteral("latitude"), QStringLiteral("latitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("longitude"), QStringLiteral("longitude"), SqlType::Real, false, std::nullopt},
            {QStringLiteral("temperature_high_celsius"), QStringLiteral("temperatureHighCelsius"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("temperature_low_celsius"), QStringLiteral("temperatureLowCelsius"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("weather_code"), QStringLiteral("weatherCode"), SqlType::Integer, true, std::nullopt},
            {QStringLiteral("conditions"), QStringLiteral("conditions"), SqlType::Text, true, std::nullopt},
            {QStringLiteral("wind_speed_kmh"), QStringLiteral("windSpeedKmh"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("wind_direction_degrees"), QStringLiteral("windDirectionDegrees"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("pressure_hpa"), QStringLiteral("pressureHpa"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("humidity_percent"), QStringLiteral("humidityPercent"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("precipitation_mm"), QStringLiteral("precipitationMm"), SqlType::Real, true, std::nullopt},
            {QStringLiteral("venue_name"), QStringLiteral("venueName"), SqlType::Text, true, std::nullopt},
        },
        {QStringLiteral("id")},
    };
    return schema;
}

void TripsTable::validateIntegrity(const TripsCompanion& companion, bool isInserting) const {
    // The check sees just the present values, since absent ones have no entry in toColumns();
    // isInserting goes along unchanged to tell an insert from an update.
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

// The prefix is needed when a result holds columns of several tables: with the prefix "t" the
// identifier is read from "t.id", without one from "id".
TripRow TripsTable::map(const SqlRow& row, const std::optional<QString>& tablePrefix) const {
    TripRow out;
    out.id = row.text(columnKey(QStringLiteral("id"), tablePrefix));
    // The column counts whole seconds, so a date that has been through the table has lost any
    // fraction of a second and may differ from the object it was saved from.
    out.date = sqlDateTimeFromSeconds(row.int64(columnKey(QStringLiteral("date"), tablePrefix)));
    out.normalizedDate = sqlDateTimeFromSeconds(row.int64(columnKey(QStringLiteral("normalized_date"), tablePrefix)));
    out.latitude = row.real(columnKey(QStringLiteral("latitude"), tablePrefix));
    out.longitude = row.real(columnKey(QStringLiteral("longitude"), tablePrefix));
    // The opt readers turn NULL into none, so an unknown temperature stays distinct from a
    // measured 0 degrees.
    out.temperatureHighCelsius = row.optReal(columnKey(QStringLiteral("temperature_high_celsius"), tablePrefix));
    out.temperatureLowCelsius = row.optReal(columnKey(QStringLiteral("temperature_low_celsius"), tablePrefix));
    out.weatherCode = row.optInt64(columnKey(QStringLiteral("weather_code"), tablePrefix));
    out.conditions = row.optText(columnKey(QStringLiteral("conditions"), tablePrefix));
    out.windSpeedKmh = row.optReal(columnKey(QStringLiteral("wind_speed_kmh"), tablePrefix));
    out.windDirectionDegrees = row.optReal(columnKey(QStringLiteral("wind_direction_degrees"), tablePrefix));
    out.pressureHpa = row.optReal(columnKey(QStringLiteral("pressure_hpa"), tablePrefix));
    out.humidityPercent = row.optReal(columnKey(QStringLiteral("humidity_percent"), tablePrefix));
    out.precipitationMm = row.optReal(columnKey(QStringLiteral("precipitation_mm"), tablePrefix));
    out.venueName = row.optText(columnKey(QStringLiteral("venue_name"), tablePrefix));
    return out;
}

// Gives a second table object on the same database and schema, for use under another name. Tables
// compare by aliasedName alone, so two aliases with the same name are equal.
TripsTable TripsTable::createAlias(const QString& alias) const {
    return TripsTable(attachedDatabase(), alias);
}

} // namespace tarnwick
