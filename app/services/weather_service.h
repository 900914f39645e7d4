#pragma once
// The historical weather of one day at one position, asked of the web service. Every failure
// gives no result: the trip holder only logs that a trip got no weather.

#include "core/time/date_time.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tarnwick {

// One day's weather as the web service gives it; every value may be missing.
struct WeatherData {
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode; // WMO weather interpretation code
    std::optional<QString> conditions; // the condition text of the code, when it has one
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;
};

class WeatherService {
public:
    WeatherService() = delete;

    // GET "/api/weather?lat=…&lng=…&date=YYYY-MM-DD" without any header (the endpoint needs no
    // session), within one limit on the whole request. Never throws.
    static QCoro::Task<std::optional<WeatherData>> fetchHistoricalWeather(DateTime date, double latitude,
                                                                          double longitude);

    // The query text of a request, as sent (also what the log line shows).
    static QString queryText(const DateTime& date, double latitude, double longitude);
    // The date's own calendar day: "2024-03-05".
    static QString dateText(const DateTime& date);
    // Reads a reply body; FormatError for a body that is not a JSON object or holds a value of
    // the wrong type ("weatherCode" must be a JSON integer).
    static WeatherData parse(const QByteArray& body);

    // The limit on the whole request (15 seconds; tests shorten it).
    static std::chrono::milliseconds timeout();
    static void _setTimeoutForTesting(std::optional<std::chrono::milliseconds> limit);
};

} // namespace tarnwick
