#pragma once
// What the weather views show of a day (the one-line summary, the detail card's chips), and the
// same texts for QML as the singleton WeatherTexts, which takes a trip's weather map
// (tripWeatherToVariant) and a unit system name.

#include "models/fishing_trip.h"
#include "models/unit_system.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

struct WeatherChipText {
    QString key;  // "conditions", "temperatures", "wind", "pressure", "humidity", "precipitation"
    QString icon; // Material icon name
    QString text;
    bool operator==(const WeatherChipText&) const = default;
};

// "" when the day has no weather; else the condition (with its symbol when the code has one) and
// the temperature range, joined by " · ".
QString weatherSummaryText(const FishingTrip& trip, UnitSystem system);
// The chips of the detail card in their order; none when the day has no weather.
QList<WeatherChipText> weatherDetailChips(const FishingTrip& trip, UnitSystem system);

class WeatherTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit WeatherTexts(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool hasWeather(const QVariantMap& trip) const;
    Q_INVOKABLE QString summary(const QVariantMap& trip, const QString& unitSystem) const;
    // [{key, icon, text}]
    Q_INVOKABLE QVariantList chips(const QVariantMap& trip, const QString& unitSystem) const;
};

} // namespace tarnwick
