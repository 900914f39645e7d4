#pragma once
// The table trips: one row per fishing day; normalized_date is the local midnight of its day.
// Table class, row class and companion class (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct TripRow {
    QString id;
    DateTime date;
    DateTime normalizedDate;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<qint64> weatherCode;
    std::optional<QString> conditions;
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;
    std::optional<QString> venueName;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const TripRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("date", QStringLiteral("date"), date);
        f("normalizedDate", QStringLiteral("normalized_date"), normalizedDate);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("temperatureHighCelsius", QStringLiteral("temperature_high_celsius"), temperatureHighCelsius);
        f("temperatureLowCelsius", QStringLiteral("temperature_low_celsius"), temperatureLowCelsius);
        f("weatherCode", QStringLiteral("weather_code"), weatherCode);
        f("conditions", QStringLiteral("conditions"), conditions);
        f("windSpeedKmh", QStringLiteral("wind_speed_kmh"), windSpeedKmh);
        f("windDirectionDegrees", QStringLiteral("wind_direction_degrees"), windDirectionDegrees);
        f("pressureHpa", QStringLiteral("pressure_hpa"), pressureHpa);
        f("humidityPercent", QStringLiteral("humidity_percent"), humidityPercent);
        f("precipitationMm", QStringLiteral("precipitation_mm"), precipitationMm);
        f("venueName", QStringLiteral("venue_name"), venueName);
    }
};

size_t qHash(const TripRow& row, size_t seed = 0);

struct TripsCompanion {
    CompanionValue<QString> id;
    CompanionValue<DateTime> date;
    CompanionValue<DateTime> normalizedDate;
    CompanionValue<double> latitude;
    CompanionValue<double> longitude;
    CompanionValue<std::optional<double>> temperatureHighCelsius;
    CompanionValue<std::optional<double>> temperatureLowCelsius;
    CompanionValue<std::optional<qint64>> weatherCode;
    CompanionValue<std::optional<QString>> conditions;
    CompanionValue<std::optional<double>> windSpeedKmh;
    CompanionValue<std::optional<double>> windDirectionDegrees;
    CompanionValue<std::optional<double>> pressureHpa;
    CompanionValue<std::optional<double>> humidityPercent;
    CompanionValue<std::optional<double>> precipitationMm;
    CompanionValue<std::optional<QString>> venueName;
    CompanionValue<qint64> rowid;

    // The insert form: the required columns as plain values, the others absent unless given.
    static TripsCompanion insert(QString id,
                          DateTime date,
                          DateTime normalizedDate,
                          double latitude,
                          double longitude,
                          CompanionValue<std::optional<double>> temperatureHighCelsius = {},
                          CompanionValue<std::optional<double>> temperatureLowCelsius = {},
                          CompanionValue<std::optional<qint64>> weatherCode = {},
                          CompanionValue<std::optional<QString>> conditions = {},
                          CompanionValue<std::optional<double>> windSpeedKmh = {},
                          CompanionValue<std::optional<double>> windDirectionDegrees = {},
                          CompanionValue<std::optional<double>> pressureHpa = {},
                          CompanionValue<std::optional<double>> humidityPercent = {},
                          CompanionValue<std::optional<double>> precipitationMm = {},
                          CompanionValue<std::optional<QString>> venueName = {});

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const TripsCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("date", QStringLiteral("date"), date);
        f("normalizedDate", QStringLiteral("normalized_date"), normalizedDate);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("temperatureHighCelsius", QStringLiteral("temperature_high_celsius"), temperatureHighCelsius);
        f("temperatureLowCelsius", QStringLiteral("temperature_low_celsius"), temperatureLowCelsius);
        f("weatherCode", QStringLiteral("weather_code"), weatherCode);
        f("conditions", QStringLiteral("conditions"), conditions);
        f("windSpeedKmh", QStringLiteral("wind_speed_kmh"), windSpeedKmh);
        f("windDirectionDegrees", QStringLiteral("wind_direction_degrees"), windDirectionDegrees);
        f("pressureHpa", QStringLiteral("pressure_hpa"), pressureHpa);
        f("humidityPercent", QStringLiteral("humidity_percent"), humidityPercent);
        f("precipitationMm", QStringLiteral("precipitation_mm"), precipitationMm);
        f("venueName", QStringLiteral("venue_name"), venueName);
        f("rowid", QStringLiteral("rowid"), rowid);
    }
};

class TripsTable : public SqlTable {
public:
    explicit TripsTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs.
    void validateIntegrity(const TripsCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    // A NULL in a NOT NULL column fails the read.
    TripRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    TripsTable createAlias(const QString& alias) const;
    bool operator==(const TripsTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
