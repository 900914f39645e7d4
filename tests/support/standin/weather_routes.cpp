#include "support/standin/weather_routes.h"

#include <QDate>

#include <iterator>

#include <nlohmann/json.hpp>

namespace tarnwick::testing {

namespace {

// A few WMO codes with condition texts, cycled through by day of the month.
constexpr int kCodes[] = {0, 1, 2, 3, 45, 61, 63, 80};

} // namespace

QByteArray standInWeatherBody(const QString& dateText) {
    const QDate day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // An unreadable date counts as day 1. Day 17 gives a high of 18, a low of 5, code 1 and wind
    // 19; the low stays at most 7 and the high at least 10.
    const int d = day.isValid() ? day.day() : 1;
    nlohmann::ordered_json body;
    body["temperatureHighCelsius"] = 10.0 + d % 9;
    body["temperatureLowCelsius"] = 3.0 + d % 5;
    body["weatherCode"] = kCodes[d % int(std::size(kCodes))];
    body["windSpeedKmh"] = 8.0 + (d * 3) % 20;
    body["windDirectionDegrees"] = double((d * 45) % 360);
    body["pressureHpa"] = 1000.0 + d;
    body["humidityPercent"] = 60.0 + d;
    body["precipitationMm"] = (d % 4) * 0.8;
    return QByteArray::fromStdString(body.dump());
}

StandInHandler weatherRoute() {
    return [](const StandInRequest& request) -> std::optional<StandInReply> {
        if (request.method != "GET" || request.path != QLatin1String("/api/weather")) return std::nullopt;
        const auto lat = request.queryValue(QStringLiteral("lat"));
        const auto lng = request.queryValue(QStringLiteral("lng"));
        const auto date = request.queryValue(QStringLiteral("date"));
        bool latOk = false;
        bool lngOk = false;
        // A missing value leaves its flag false, just as unreadable text does, so both end in the
        // same 400.
        if (lat) lat->toDouble(&latOk);
        if (lng) lng->toDouble(&lngOk);
        if (!latOk || !lngOk || !date || !QDate::fromString(*date, QStringLiteral("yyyy-MM-dd")).isValid()) {
            return StandInReply::json(400, R"({"error":"lat, lng and date are required"})");
        }
        return StandInReply::json(200, standInWeatherBody(*date));
    };
}

} // namespace tarnwick::testing
