/*
 * Fetches the weather of one day at one position from the app's service and turns the JSON reply
 * into WeatherData. The fetch builds the query from the date and coordinates, sends it under a
 * time limit and hands the body of a 200 reply to the parser. The parser throws on a malformed
 * reply; the fetch turns every failure into an empty result and a logged warning.
 */
#include "services/weather_service.h"

#include "core/http/http_client.h"
#include "core/http/service_config.h"
#include "core/json/json.h"
#include "core/number_text.h"
#include "exceptions/exceptions.h"
#include "utils/log.h"
#include "utils/weather_codes.h"

#include <QUrl>

#include <limits>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("WeatherService");
constexpr std::chrono::milliseconds kDefaultTimeout{std::chrono::seconds(15)};
// Shared by the whole program; while it is empty the default limit applies.
std::optional<std::chrono::milliseconds> g_timeoutOverride;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Digits, "-" and "." pass unchanged, but a "+" becomes "%2B", as it could otherwise be read as a
// space. The encoded text is pure ASCII, so Latin-1 loses nothing.
QString component(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

std::chrono::milliseconds WeatherService::timeout() { return g_timeoutOverride.value_or(kDefaultTimeout); }

// An empty limit restores the default. The limit is read as each request is sent, so one under way
// keeps its own.
void WeatherService::_setTimeoutForTesting(std::optional<std::chrono::milliseconds> limit) {
    g_timeoutOverride = limit;
}

// Month and day are padded, the year is not: 5 March 2024 gives "2024-03-05".
QString WeatherService::dateText(const DateTime& date) {
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           twoDigits(date.day());
}

QString WeatherService::queryText(const DateTime& date, double latitude, double longitude) {
    return QStringLiteral("lat=") + component(shortestNumberText(latitude)) + QStringLiteral("&lng=") +
           component(shortestNumberText(longitude)) + QStringLiteral("&date=") + component(dateText(date));
}

WeatherData WeatherService::parse(const QByteArray& body) {
    const json::Json object = json::parse(body);
    // An array or a bare number is valid JSON too, and is refused here before any field is looked
    // up.
    if (!object.is_object()) throw FormatError(QStringLiteral("The weather reply is not a JSON object"));
    WeatherData data;
    if (const auto code = json::optInteger(object, "weatherCode")) {
        // Checked before the narrowing below: 2147483648 would not fit an int and is refused
        // rather than changed into another code.
        if (*code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max()) {
            throw FormatError(QStringLiteral("weatherCode out of range"));
        }
        data.weatherCode = int(*code);
    }
    data.temperatureHighCelsius = json::optNumber(object, "temperatureHighCelsius");
    data.temperatureLowCelsius = json::optNumber(object, "temperatureLowCelsius");
    // Derived from the code, not read from the reply, so it must follow the assignment above.
    data.conditions = wmoCodeToCondition(data.weatherCode);
    data.windSpeedKmh = json::optNumber(object, "windSpeedKmh");
    data.windDirectionDegrees = json::optNumber(object, "windDirectionDegrees");
    data.pressureHpa = json::optNumber(object, "pressureHpa");
    data.humidityPercent = json::optNumber(object, "humidityPercent");
    data.precipitationMm = json::optNumber(object, "precipitationMm");
    return data;
}

QCoro::Task<std::optional<WeatherData>> WeatherService::fetchHistoricalWeather(DateTime date, double latitude,
                                                                               double longitude) {
    const QString day = dateText(date);
    Log::info(kTag, QStringLiteral("Fetching weather for ") + shortestNumberText(latitude) + QLatin1Char(',') +
                        shortestNumberText(longitude) + QStringLiteral(" on ") + day);
    try {
        // Inside the guard: a refused origin raises here, and the client never raises.
        QUrl url = ServiceConfig::serviceUrl(QStringLiteral("/api/weather"));
        // The query is already percent-encoded; strict mode takes it as it stands instead of
        // repairing it.
        url.setQuery(queryText(date, latitude, longitude), QUrl::StrictMode);
        // No headers: the weather endpoint is public, and the session token stays out of it.
        const HttpResponse response = co_await HttpClient::send("GET", url, {}, {}, timeout());
        // Other success codes, such as 204, count as failures too.
        if (response.status != 200) {
            Log::warn(kTag, QStringLiteral("Weather API returned ") + QString::number(response.status));
            co_return std::nullopt;
        }
        // Parsed inside the guard, so a malformed body also ends as an empty result.
        co_return parse(response.body);
    } catch (...) {
        Log::warn(kTag, QStringLiteral("Failed to fetch weather"), std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace tarnwick
