#pragma once
// One fishing day. Plain mutable record shared by reference (FishingTripPtr); the weather values
// are assigned in place when weather arrives or is edited.

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

struct FishingTrip;
using FishingTripPtr = std::shared_ptr<FishingTrip>;

struct FishingTrip {
    QString id; // "" until saved, and for trips made up for days without a stored trip
    DateTime date;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode; // WMO weather interpretation code
    std::optional<QString> conditions;
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;
    std::optional<QString> venueName; // the link to a venue is its name

    json::Json toJson() const;
    // Throws FormatError; a weatherCode with a fraction or exponent (3.0) is refused.
    static FishingTripPtr fromJson(const json::Json& object);
};

} // namespace tarnwick
