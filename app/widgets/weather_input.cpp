/*
 * Carries a day's weather between three shapes: the optional fields of a FishingTrip, a
 * QVariantMap for QML, and the text typed into a form. WeatherInput stands in the middle, so a
 * trip becomes a map by being copied into one, and a map becomes a trip by the reverse path. Trip
 * and map hold stored units (Celsius, km/h); imperial figures exist only in the texts. Input that
 * can't be read ends as an unset value, not as an error.
 */
#include "widgets/weather_input.h"

#include "core/number_text.h"
#include "providers/trip_weather.h"

#include <QRegularExpression>

#include <cmath>

namespace tarnwick {

namespace {

constexpr double kKmPerMile = 1.60934;

// Written by toVariant and read by fromVariant: a key spelled differently on one side would lose
// its value silently, since a missing key reads as unset.
const QString kHigh = QStringLiteral("temperatureHighCelsius");
const QString kLow = QStringLiteral("temperatureLowCelsius");
const QString kCode = QStringLiteral("weatherCode");
const QString kConditions = QStringLiteral("conditions");
const QString kWind = QStringLiteral("windSpeedKmh");
const QString kDirection = QStringLiteral("windDirectionDegrees");
const QString kPressure = QStringLiteral("pressureHpa");
const QString kHumidity = QStringLiteral("humidityPercent");
const QString kPrecipitation = QStringLiteral("precipitationMm");

// An absent key, a null, a text that is no number, and NaN or infinity all give none, so one bad
// entry unsets its own field and leaves the others readable.
std::optional<double> number(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int> whole(const QVariantMap& map, const QString& key) {
    const std::optional<double> d = number(map, key);
    // 61.0 gives 61, while 61.5 gives none instead of being cut to 61. The 1e9 bound keeps the
    // cast within int; casting a double beyond int's range is undefined behaviour.
    if (!d || *d != std::floor(*d) || std::fabs(*d) > 1e9) return std::nullopt;
    return int(*d);
}

std::optional<QString> text(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// A conversion that overflows gives no value rather than an infinity the store would drop.
std::optional<double> finiteOrNone(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// An unset value adds no key but a zero is stored, so 0 mm of rain and no reading stay distinct
// after a round trip.
template <class T>
void put(QVariantMap& map, const QString& key, const std::optional<T>& value) {
    if (value) map.insert(key, QVariant::fromValue(*value));
}

} // namespace

void WeatherInput::applyTo(FishingTrip& trip) const {
    trip.temperatureHighCelsius = temperatureHighCelsius;
    trip.temperatureLowCelsius = temperatureLowCelsius;
    trip.weatherCode = weatherCode;
    trip.conditions = conditions;
    trip.windSpeedKmh = windSpeedKmh;
    trip.windDirectionDegrees = windDirectionDegrees;
    trip.pressureHpa = pressureHpa;
    trip.humidityPercent = humidityPercent;
    trip.precipitationMm = precipitationMm;
}

QVariantMap WeatherInput::toVariant() const {
    QVariantMap map;
    put(map, kHigh, temperatureHighCelsius);
    put(map, kLow, temperatureLowCelsius);
    put(map, kCode, weatherCode);
    put(map, kConditions, conditions);
    put(map, kWind, windSpeedKmh);
    put(map, kDirection, windDirectionDegrees);
    put(map, kPressure, pressureHpa);
    put(map, kHumidity, humidityPercent);
    put(map, kPrecipitation, precipitationMm);
    return map;
}

WeatherInput WeatherInput::fromVariant(const QVariantMap& map) {
    WeatherInput input;
    input.temperatureHighCelsius = number(map, kHigh);
    input.temperatureLowCelsius = number(map, kLow);
    input.weatherCode = whole(map, kCode);
    input.conditions = text(map, kConditions);
    input.windSpeedKmh = number(map, kWind);
    input.windDirectionDegrees = number(map, kDirection);
    input.pressureHpa = number(map, kPressure);
    input.humidityPercent = number(map, kHumidity);
    input.precipitationMm = number(map, kPrecipitation);
    return input;
}

std::optional<double> readDecimalField(const QString& text) {
    // Checked before the conversion: toDouble also takes "inf", "nan" and other forms the form
    // must refuse.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    // "12.", ".5" and "-1.5e2" pass; "12,5" and a lone "." do not.
    if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The pattern limits the form of a number, not its size: "1e999" matches and is stopped only
    // here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString temperatureToDisplay(std::optional<double> celsius, UnitSystem system) {
    if (!celsius) return {};
    // The text is lossy: 21.37 °C shows as "70.5" (from 70.466), which reads back as about 21.39
    // °C.
    const double shown = system == UnitSystem::imperial ? *celsius * 9.0 / 5.0 + 32.0 : *celsius;
    return toFixedAwayFromZero(shown, 1);
}

QString windSpeedToDisplay(std::optional<double> kmh, UnitSystem system) {
    if (!kmh) return {};
    const double shown = system == UnitSystem::imperial ? *kmh / kKmPerMile : *kmh;
    return toFixedAwayFromZero(shown, 1);
}

std::optional<double> displayToTemperatureCelsius(const QString& text, UnitSystem system) {
    const std::optional<double> value = readDecimalField(text);
    if (!value || system != UnitSystem::imperial) return value;
    // The product can overflow before the division brings it back: 1e308 °F becomes infinite at
    // the times 5 and so gives none.
    return finiteOrNone((*value - 32.0) * 5.0 / 9.0);
}

std::optional<double> displayToWindSpeedKmh(const QString& text, UnitSystem system) {
    const std::optional<double> value = readDecimalField(text);
    if (!value || system != UnitSystem::imperial) return value;
    // Sign and range are not checked here: "-5" mph gives -8.0467 km/h.
    return finiteOrNone(*value * kKmPerMile);
}

QVariantMap tripWeatherToVariant(const FishingTrip& trip) {
    WeatherInput weather;
    weather.temperatureHighCelsius = trip.temperatureHighCelsius;
    weather.temperatureLowCelsius = trip.temperatureLowCelsius;
    weather.weatherCode = trip.weatherCode;
    weather.conditions = trip.conditions;
    weather.windSpeedKmh = trip.windSpeedKmh;
    weather.windDirectionDegrees = trip.windDirectionDegrees;
    weather.pressureHpa = trip.pressureHpa;
    weather.humidityPercent = trip.humidityPercent;
    weather.precipitationMm = trip.precipitationMm;
    QVariantMap map = weather.toVariant();
    // For the views only: fromVariant does not read this key, so the fields alone decide on the
    // way back.
    map.insert(QStringLiteral("hasWeather"), hasWeather(trip));
    return map;
}

// Fields outside the nine weather values keep FishingTrip's defaults, so the result serves the
// weather functions and is not a full copy of the day.
FishingTrip tripWeatherFromVariant(const QVariantMap& map) {
    FishingTrip trip;
    WeatherInput::fromVariant(map).applyTo(trip);
    return trip;
}

UnitSystem unitSystemFromText(const QString& text) {
    return unitSystemByName(text).value_or(UnitSystem::metric);
}

} // namespace tarnwick
