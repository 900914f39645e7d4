/*
 * Builds the texts of a day's weather from whichever values are set, leaving out the rest. The two
 * free functions work on a FishingTrip and do the wording; the WeatherTexts methods rebuild such a
 * trip from QML's map, parse the unit system name and call them, so C++ and QML callers get the
 * same words. Nothing is cached: a call works from its arguments alone.
 */
#include "widgets/weather_texts.h"

#include "core/number_text.h"
#include "providers/trip_weather.h"
#include "utils/units.h"
#include "utils/weather_codes.h"
#include "widgets/weather_input.h"

namespace tarnwick {

namespace {

// Rounded before the cast, because the cast alone would cut 64.9 to 64.
QString wholeNumber(double value) { return QString::number(qint64(roundHalfAwayFromZero(value))); }

} // namespace

QString weatherSummaryText(const FishingTrip& trip, UnitSystem system) {
    if (!hasWeather(trip)) return {};
    QStringList parts;
    if (trip.conditions) {
        const std::optional<QString> symbol = wmoCodeToIcon(trip.weatherCode);
        parts << (symbol ? *symbol + QLatin1Char(' ') + *trip.conditions : *trip.conditions);
    }
    // A range needs both ends, so a day with just a High shows no temperature.
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        parts << formatTemperatureRange(system, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius);
    // With neither conditions nor both temperatures set, parts is empty and the join gives "", the
    // same answer as for a day without weather.
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<WeatherChipText> weatherDetailChips(const FishingTrip& trip, UnitSystem system) {
    QList<WeatherChipText> chips;
    if (!hasWeather(trip)) return chips;
    if (trip.conditions) chips.append({QStringLiteral("conditions"), QStringLiteral("cloud"), *trip.conditions});
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        chips.append({QStringLiteral("temperatures"), QStringLiteral("thermostat"),
                      formatTemperatureRange(system, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius)});
    if (trip.windSpeedKmh) {
        QString wind = formatWindSpeed(system, *trip.windSpeedKmh);
        // The direction only ever follows a speed; stored degrees without a speed are not shown.
        // The test is for a set value, so 0 degrees still gets its compass point.
        if (trip.windDirectionDegrees) wind += QLatin1Char(' ') + windDirectionToCompass(*trip.windDirectionDegrees);
        chips.append({QStringLiteral("wind"), QStringLiteral("air"), wind});
    }
    if (trip.pressureHpa)
        chips.append({QStringLiteral("pressure"), QStringLiteral("speed"), formatPressure(*trip.pressureHpa)});
    if (trip.humidityPercent)
        chips.append({QStringLiteral("humidity"), QStringLiteral("water_drop"),
                      wholeNumber(*trip.humidityPercent) + QLatin1Char('%')});
    // A stored 0 counts as a reading and gets its chip; only an unset value leaves it out.
    if (trip.precipitationMm)
        chips.append({QStringLiteral("precipitation"), QStringLiteral("umbrella"),
                      toFixedAwayFromZero(*trip.precipitationMm, 1) + QStringLiteral(" mm")});
    return chips;
}

bool WeatherTexts::hasWeather(const QVariantMap& trip) const {
    // The namespace is needed because the method's own name hides the free function. The answer is
    // worked out from the weather fields, not read from the map's "hasWeather" key.
    return tarnwick::hasWeather(tripWeatherFromVariant(trip));
}

QString WeatherTexts::summary(const QVariantMap& trip, const QString& unitSystem) const {
    return weatherSummaryText(tripWeatherFromVariant(trip), unitSystemFromText(unitSystem));
}

QVariantList WeatherTexts::chips(const QVariantMap& trip, const QString& unitSystem) const {
    QVariantList out;
    for (const WeatherChipText& chip : weatherDetailChips(tripWeatherFromVariant(trip), unitSystemFromText(unitSystem)))
        out.append(QVariantMap{{QStringLiteral("key"), chip.key},
                               {QStringLiteral("icon"), chip.icon},
                               {QStringLiteral("text"), chip.text}});
    return out;
}

} // namespace tarnwick
