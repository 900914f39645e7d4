/*
 * fetchWeatherInChunks lets the trip holder fetch weather slice by slice; it does not call
 * hasWeather, so its caller decides which trips go in.
 */
#include "providers/trip_weather.h"

#include "core/async/async.h"
#include "providers/fishing_trip_provider.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

constexpr qsizetype kWeatherChunk = 5;

} // namespace

bool hasWeather(const FishingTrip& trip) {
    return trip.temperatureHighCelsius || trip.temperatureLowCelsius || trip.weatherCode || trip.conditions;
}

// The list is taken by value, so the coroutine keeps it across its waits; the trip holder is a
// reference and must outlive the task.
QCoro::Task<void> fetchWeatherInChunks(FishingTripNotifier& trips, QList<FishingTripPtr> needWeather) {
    for (qsizetype start = 0; start < needWeather.size(); start += kWeatherChunk) {
        std::vector<QCoro::Task<void>> chunk;
        // The bound shortens the last slice: 12 trips give 0 to 4, 5 to 9, then 10 and 11.
        for (qsizetype k = start; k < std::min(start + kWeatherChunk, needWeather.size()); ++k) {
            chunk.push_back(trips.fetchWeatherForTrip(needWeather.at(k)));
        }
        QCoro::Task<void> all = whenAll(std::move(chunk));
        co_await std::move(all);
    }
}

} // namespace tarnwick
