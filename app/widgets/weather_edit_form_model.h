#pragma once
// The weather form's view-model: the start texts of its six fields in the chosen units, the two
// choices (weather code, wind direction) and the record its Save hands back. A field left as it
// started keeps its stored value exactly (the texts show rounded values, the direction a compass
// point); a text that is no number, or a value no day's weather takes (humidity above 100 %, a
// negative rain, a High below the Low, ...), is refused under its field, and an emptied one
// clears the value. The form writes nothing; showWeatherEditSheet opens it and gives its answer to
// the caller.

#include "models/fishing_trip.h"
#include "models/unit_system.h"
#include "models/wind_direction.h"
#include "widgets/weather_input.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

// The 26 codes the form offers, in order (the table's codes without 56 and 57).
const QList<int>& weatherFormCodes();

// Save: the texts back in stored units, the code with its condition text, the direction's degrees.
WeatherInput buildWeatherInput(UnitSystem system, const QString& high, const QString& low, const QString& wind,
                               const QString& pressure, const QString& humidity, const QString& precipitation,
                               std::optional<int> code, std::optional<WindDirection> direction);

// Opens the form in a bottom sheet; the record saved, or none when the sheet was dismissed.
QCoro::Task<std::optional<WeatherInput>> showWeatherEditSheet(const FishingTrip& trip, UnitSystem system);

class WeatherEditFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The day's weather (tripWeatherToVariant) and the unit system name; set when the form is made.
    Q_PROPERTY(QVariantMap trip READ trip WRITE setTrip NOTIFY tripChanged)
    Q_PROPERTY(QString unitSystem READ unitSystem WRITE setUnitSystem NOTIFY tripChanged)
    Q_PROPERTY(bool imperial READ imperial NOTIFY tripChanged)
    Q_PROPERTY(QString temperatureUnit READ temperatureUnit NOTIFY tripChanged)
    Q_PROPERTY(QString windUnit READ windUnit NOTIFY tripChanged)
    Q_PROPERTY(QString startHigh READ startHigh NOTIFY tripChanged)
    Q_PROPERTY(QString startLow READ startLow NOTIFY tripChanged)
    Q_PROPERTY(QString startWind READ startWind NOTIFY tripChanged)
    Q_PROPERTY(QString startPressure READ startPressure NOTIFY tripChanged)
    Q_PROPERTY(QString startHumidity READ startHumidity NOTIFY tripChanged)
    Q_PROPERTY(QString startPrecipitation READ startPrecipitation NOTIFY tripChanged)
    // "None" then the 26 codes / the eight points, each {value, label}.
    Q_PROPERTY(QVariantList codeOptions READ codeOptions CONSTANT)
    Q_PROPERTY(QVariantList directionOptions READ directionOptions CONSTANT)
    // The index of the choice in its options: 0 for none, -1 for a stored code not offered (56).
    Q_PROPERTY(int codeIndex READ codeIndex WRITE setCodeIndex NOTIFY choiceChanged)
    Q_PROPERTY(int directionIndex READ directionIndex WRITE setDirectionIndex NOTIFY choiceChanged)
    // Why a field's text was refused by the last save, keyed "high", "low", "wind", "pressure",
    // "humidity", "precipitation"; a key is absent when its field is fine.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
public:
    explicit WeatherEditFormModel(QObject* parent = nullptr) : QObject(parent) {}

    QVariantMap trip() const { return m_tripMap; }
    void setTrip(const QVariantMap& trip);
    QString unitSystem() const { return valueName(m_system); }
    void setUnitSystem(const QString& name);
    bool imperial() const { return m_system == UnitSystem::imperial; }
    QString temperatureUnit() const;
    QString windUnit() const;
    QString startHigh() const;
    QString startLow() const;
    QString startWind() const;
    QString startPressure() const;
    QString startHumidity() const;
    QString startPrecipitation() const;
    QVariantList codeOptions() const;
    QVariantList directionOptions() const;
    int codeIndex() const;
    void setCodeIndex(int index);
    int directionIndex() const;
    void setDirectionIndex(int index);

    std::optional<int> weatherCode() const { return m_code; }
    std::optional<WindDirection> windDirection() const { return m_direction; }
    QVariantMap errors() const { return m_errors; }

    // The record to hand back, as a map (WeatherInput::toVariant), or null when a text was
    // refused (then `errors` says which and why, and the form stays open).
    Q_INVOKABLE QVariant save(const QString& high, const QString& low, const QString& wind,
                              const QString& pressure, const QString& humidity, const QString& precipitation);

    static constexpr const char* kNotANumber = "Enter a number, for example 12.5";
    static constexpr const char* kHighBelowLow = "High must not be below Low";

signals:
    void tripChanged();
    void choiceChanged();
    void errorsChanged();

private:
    QVariantMap m_tripMap;
    FishingTrip m_trip;
    UnitSystem m_system = UnitSystem::metric;
    std::optional<int> m_code;
    std::optional<WindDirection> m_direction;
    // Whether the angler chose a direction; until then the stored degrees stand.
    bool m_directionChosen = false;
    QVariantMap m_errors;
};

} // namespace tarnwick
