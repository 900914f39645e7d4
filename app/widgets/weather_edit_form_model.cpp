/*
 * Turns a trip's stored weather into editable texts and list choices, and turns them back into a
 * WeatherInput in metric units. showWeatherEditSheet() opens the sheet and waits for its answer;
 * setTrip() supplies the start texts and choices, and save() compares the typed texts with those
 * start texts to tell edits from untouched fields. Untouched fields keep their stored value,
 * edited ones are checked in the unit shown, and only a save without errors returns a value.
 */
#include "widgets/weather_edit_form_model.h"

#include "core/number_text.h"
#include "ui/window_services.h"
#include "utils/weather_codes.h"

#include <QUrl>

namespace tarnwick {

namespace {

QString noDecimals(std::optional<double> value) {
    return value ? toFixedAwayFromZero(*value, 0) : QString();
}

QString oneDecimal(std::optional<double> value) {
    return value ? toFixedAwayFromZero(*value, 1) : QString();
}

// The values a day's weather can take, in the unit the field shows. Wind and rain are bounded by
// the records with a margin (about 410 km/h of gust, 1,825 mm of rain in a day).
struct Range {
    // Both ends are allowed: save() refuses only what lies outside them.
    double low;
    double high;
};

// The limits are in the display unit because save() tests the typed number before converting it.
// The imperial ones mirror the metric ones: -90 °C is -90 * 1.8 + 32 = -130 °F, and 500 km/h is
// about 310 mph. An unknown key falls through to the precipitation range.
Range rangeOf(const QString& key, UnitSystem system) {
    const bool imperial = system == UnitSystem::imperial;
    if (key == QLatin1String("high") || key == QLatin1String("low"))
        return imperial ? Range{-130.0, 140.0} : Range{-90.0, 60.0}; // -90 to 60 °C
    if (key == QLatin1String("pressure")) return {850.0, 1100.0};
    if (key == QLatin1String("humidity")) return {0.0, 100.0};
    if (key == QLatin1String("wind")) return imperial ? Range{0.0, 310.0} : Range{0.0, 500.0};
    return {0.0, 2000.0}; // precipitation, always in mm
}

// Repeats the limits of rangeOf() in words, so the two must be changed together.
QString rangeText(const QString& key, UnitSystem system) {
    const bool imperial = system == UnitSystem::imperial;
    if (key == QLatin1String("high") || key == QLatin1String("low"))
        return imperial ? QStringLiteral("Enter a temperature from -130 to 140 \u00B0F")
                        : QStringLiteral("Enter a temperature from -90 to 60 \u00B0C");
    if (key == QLatin1String("pressure")) return QStringLiteral("Enter a pressure from 850 to 1100 hPa");
    if (key == QLatin1String("humidity")) return QStringLiteral("Enter a humidity from 0 to 100 %");
    if (key == QLatin1String("wind"))
        return imperial ? QStringLiteral("Enter a speed from 0 to 310 mph") : QStringLiteral("Enter a speed from 0 to 500 km/h");
    return QStringLiteral("Enter an amount from 0 to 2000 mm");
}

} // namespace

const QList<int>& weatherFormCodes() {
    static const QList<int> codes = [] {
        QList<int> out;
        for (const WmoCode& entry : wmoCodes()) {
            // A trip that already holds 56 or 57 keeps it: codeIndex() gives -1 for it, and save()
            // passes m_code on until another choice is made.
            if (entry.code != 56 && entry.code != 57) out.append(entry.code);
        }
        return out;
    }();
    return codes;
}

// Temperatures and wind are converted from the shown unit; pressure, humidity and precipitation
// are read as typed in both systems. The conditions text is derived from the code, so the two are
// set together.
WeatherInput buildWeatherInput(UnitSystem system, const QString& high, const QString& low, const QString& wind,
                               const QString& pressure, const QString& humidity, const QString& precipitation,
                               std::optional<int> code, std::optional<WindDirection> direction) {
    WeatherInput input;
    input.temperatureHighCelsius = displayToTemperatureCelsius(high, system);
    input.temperatureLowCelsius = displayToTemperatureCelsius(low, system);
    input.weatherCode = code;
    input.conditions = wmoCodeToCondition(code);
    input.windSpeedKmh = displayToWindSpeedKmh(wind, system);
    if (direction) input.windDirectionDegrees = direction->degrees();
    input.pressureHpa = readDecimalField(pressure);
    input.humidityPercent = readDecimalField(humidity);
    input.precipitationMm = readDecimalField(precipitation);
    return input;
}

QCoro::Task<std::optional<WeatherInput>> showWeatherEditSheet(const FishingTrip& trip, UnitSystem system) {
    SheetOptions options;
    options.scrollControlled = true;
    options.key = QStringLiteral("weather_edit_sheet");
    const QVariantMap properties{{QStringLiteral("trip"), tripWeatherToVariant(trip)},
                                 {QStringLiteral("unitSystem"), valueName(system)}};
    const QVariant answer = co_await windowServices().showSheet(
        QUrl(QStringLiteral("qrc:/Tarnwick/widgets/WeatherEditForm.qml")), properties, options);
    // An invalid answer means no result, which callers must keep apart from a WeatherInput with
    // empty fields.
    if (!answer.isValid()) co_return std::nullopt;
    co_return WeatherInput::fromVariant(answer.toMap());
}

// Assigning a trip restarts the form's choices, even when the map is the same as before.
void WeatherEditFormModel::setTrip(const QVariantMap& trip) {
    m_tripMap = trip;
    m_trip = tripWeatherFromVariant(trip);
    m_code = m_trip.weatherCode;
    m_direction.reset();
    // Until the angler picks a direction, save() writes back the stored degrees: a 50 shown as the
    // point at 45 stays 50.
    m_directionChosen = false;
    if (m_trip.windDirectionDegrees) m_direction = WindDirection::fromDegrees(*m_trip.windDirectionDegrees);
    emit tripChanged();
    emit choiceChanged();
}

void WeatherEditFormModel::setUnitSystem(const QString& name) {
    const UnitSystem system = unitSystemFromText(name);
    if (system == m_system) return;
    m_system = system;
    emit tripChanged();
}

QString WeatherEditFormModel::temperatureUnit() const {
    return imperial() ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}

QString WeatherEditFormModel::windUnit() const { return imperial() ? QStringLiteral("mph") : QStringLiteral("km/h"); }

// save() calls these start texts again to detect edits, so they must match what the fields were
// filled with; any other formatting would make untouched fields look edited and lose the stored
// precision.
QString WeatherEditFormModel::startHigh() const { return temperatureToDisplay(m_trip.temperatureHighCelsius, m_system); }
QString WeatherEditFormModel::startLow() const { return temperatureToDisplay(m_trip.temperatureLowCelsius, m_system); }
QString WeatherEditFormModel::startWind() const { return windSpeedToDisplay(m_trip.windSpeedKmh, m_system); }
QString WeatherEditFormModel::startPressure() const { return noDecimals(m_trip.pressureHpa); }
QString WeatherEditFormModel::startHumidity() const { return noDecimals(m_trip.humidityPercent); }
QString WeatherEditFormModel::startPrecipitation() const { return oneDecimal(m_trip.precipitationMm); }

QVariantList WeatherEditFormModel::codeOptions() const {
    // None takes position 0, so the code at list position i sits at i + 1; codeIndex() and
    // setCodeIndex() count the same way.
    QVariantList out{QVariantMap{{QStringLiteral("value"), QVariant()}, {QStringLiteral("label"), QStringLiteral("None")}}};
    for (int code : weatherFormCodes()) {
        const QString label = wmoCodeToCondition(code).value_or(QStringLiteral("Code ") + QString::number(code));
        out.append(QVariantMap{{QStringLiteral("value"), code}, {QStringLiteral("label"), label}});
    }
    return out;
}

QVariantList WeatherEditFormModel::directionOptions() const {
    QVariantList out{QVariantMap{{QStringLiteral("value"), QVariant()}, {QStringLiteral("label"), QStringLiteral("None")}}};
    for (const WindDirection& direction : WindDirection::values()) {
        const QString label = direction.label() + QStringLiteral(" (") + toFixedAwayFromZero(direction.degrees(), 0) +
                              QStringLiteral("\u00B0)");
        out.append(QVariantMap{{QStringLiteral("value"), direction.name()}, {QStringLiteral("label"), label}});
    }
    return out;
}

int WeatherEditFormModel::codeIndex() const {
    if (!m_code) return 0;
    const qsizetype at = weatherFormCodes().indexOf(*m_code);
    // -1 marks a stored code the list does not offer, as distinct from 0 for none.
    return at < 0 ? -1 : int(at) + 1;
}

void WeatherEditFormModel::setCodeIndex(int index) {
    const QList<int>& codes = weatherFormCodes();
    // Ignoring -1 keeps an unlisted code from being wiped when no entry is selected.
    if (index < 0 || index > codes.size()) return;
    const std::optional<int> code = index == 0 ? std::nullopt : std::optional<int>(codes.at(index - 1));
    if (code == m_code) return;
    m_code = code;
    emit choiceChanged();
}

// Relies on value() being the direction's position in WindDirection::values(), which
// setDirectionIndex() uses for the way back.
int WeatherEditFormModel::directionIndex() const { return m_direction ? int(m_direction->value()) + 1 : 0; }

void WeatherEditFormModel::setDirectionIndex(int index) {
    const auto& values = WindDirection::values();
    if (index < 0 || index > values.size()) return;
    std::optional<WindDirection> direction;
    if (index > 0) direction = values.at(index - 1);
    // Picking the direction already shown returns before m_directionChosen is set, so the exact
    // stored degrees survive.
    if (direction.has_value() == m_direction.has_value() && (!direction || direction->value() == m_direction->value()))
        return;
    m_direction = direction;
    m_directionChosen = true;
    emit choiceChanged();
}

// Checks each edited text, builds the input and restores untouched fields, then compares High with
// Low. Errors are collected by field key, so one call reports all refused fields at once.
QVariant WeatherEditFormModel::save(const QString& high, const QString& low, const QString& wind,
                                    const QString& pressure, const QString& humidity, const QString& precipitation) {
    struct Field {
        const char* key;
        const QString& text;
        QString start;
        std::optional<double> stored;
        std::optional<double> WeatherInput::*slot;
    };
    const Field fields[] = {
        {"high", high, startHigh(), m_trip.temperatureHighCelsius, &WeatherInput::temperatureHighCelsius},
        {"low", low, startLow(), m_trip.temperatureLowCelsius, &WeatherInput::temperatureLowCelsius},
        {"wind", wind, startWind(), m_trip.windSpeedKmh, &WeatherInput::windSpeedKmh},
        {"pressure", pressure, startPressure(), m_trip.pressureHpa, &WeatherInput::pressureHpa},
        {"humidity", humidity, startHumidity(), m_trip.humidityPercent, &WeatherInput::humidityPercent},
        {"precipitation", precipitation, startPrecipitation(), m_trip.precipitationMm, &WeatherInput::precipitationMm},
    };
    // Only what was typed anew is checked: a value left as it started is stored as it was.
    const auto edited = [](const Field& field) { return field.text.trimmed() != field.start.trimmed(); };
    QVariantMap refused;
    for (const Field& field : fields) {
        const QString typed = field.text.trimmed();
        // An emptied field is no error, nor is one left as it was, even if its stored value lies
        // outside the range.
        if (typed.isEmpty() || !edited(field)) continue;
        const QString key = QLatin1String(field.key);
        const std::optional<double> value = readDecimalField(typed);
        if (!value) {
            refused.insert(key, QString::fromLatin1(kNotANumber));
            continue;
        }
        const Range range = rangeOf(key, m_system);
        if (*value < range.low || *value > range.high) refused.insert(key, rangeText(key, m_system));
    }

    // Built even after a refusal, so that the checks below can add their errors in the same call.
    WeatherInput input =
        buildWeatherInput(m_system, high, low, wind, pressure, humidity, precipitation, m_code, m_direction);
    // The texts show rounded values: one left as it started keeps the stored value exactly.
    for (const Field& field : fields) {
        // A pressure stored as 1013.6 shows as 1014; untouched, it goes back as 1013.6.
        if (!edited(field)) {
            input.*field.slot = field.stored;
        } else if (!field.text.trimmed().isEmpty() && !(input.*field.slot)) {
            // A typed value the conversion could not store is refused, never dropped in silence.
            const QString key = QLatin1String(field.key);
            if (!refused.contains(key)) refused.insert(key, rangeText(key, m_system));
        }
    }
    // After a pick of None, m_directionChosen is true and the degrees stay empty.
    if (!m_directionChosen) input.windDirectionDegrees = m_trip.windDirectionDegrees;

    // A High below the Low is refused under the one typed (the High when both were); two stored
    // values left alone are not the angler's doing. The tolerance absorbs the °F round trip.
    const Field& highField = fields[0];
    // This and highField depend on the order of the table above.
    const Field& lowField = fields[1];
    // Skipped when either field already has an error, so that message is kept. A High of 10 with a
    // Low of 12 is refused; equal values pass.
    if (!refused.contains(QStringLiteral("high")) && !refused.contains(QStringLiteral("low"))
        && (edited(highField) || edited(lowField)) && input.temperatureHighCelsius && input.temperatureLowCelsius
        && *input.temperatureHighCelsius < *input.temperatureLowCelsius - 1e-9)
        refused.insert(edited(highField) ? QStringLiteral("high") : QStringLiteral("low"), QString::fromLatin1(kHighBelowLow));

    // Also empties the errors of an earlier attempt once a save succeeds.
    if (refused != m_errors) {
        m_errors = refused;
        emit errorsChanged();
    }
    if (!refused.isEmpty()) return {};
    return input.toVariant();
}

} // namespace tarnwick
