#pragma once
// The weather of a fishing day as the weather form hands it back, in stored units, and the
// two-way trip between those units and the texts the angler types in the chosen unit system.

#include "models/fishing_trip.h"
#include "models/unit_system.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tarnwick {

struct WeatherInput {
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode;
    std::optional<QString> conditions;
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;

    bool operator==(const WeatherInput&) const = default;

    // Each of the nine values replaces the trip's, an unset one included.
    void applyTo(FishingTrip& trip) const;

    // The form's answer to QML and back: keys as the field names, unset values absent.
    QVariantMap toVariant() const;
    static WeatherInput fromVariant(const QVariantMap& map);
};

// A typed number: blanks around it ignored, then an optional sign, digits with an optional
// decimal point and an optional exponent. Anything else ("warm", "inf", "nan", "0x10", "") and
// any text whose value is not finite ("1e999") gives none.
std::optional<double> readDecimalField(const QString& text);

// Stored to shown: one decimal, in °F or mph when imperial; "" for none.
QString temperatureToDisplay(std::optional<double> celsius, UnitSystem system);
QString windSpeedToDisplay(std::optional<double> kmh, UnitSystem system);
// Shown to stored: (F − 32) × 5 / 9 and mph × 1.60934 when imperial; none when unreadable or
// when the conversion is not finite.
std::optional<double> displayToTemperatureCelsius(const QString& text, UnitSystem system);
std::optional<double> displayToWindSpeedKmh(const QString& text, UnitSystem system);

// The weather fields of a trip for the views (keys as the field names, unset values absent),
// plus "hasWeather"; and the weather fields read back from such a map.
QVariantMap tripWeatherToVariant(const FishingTrip& trip);
FishingTrip tripWeatherFromVariant(const QVariantMap& map);

// "metric" / "imperial" from QML; anything else counts as metric.
UnitSystem unitSystemFromText(const QString& text);

} // namespace tarnwick
