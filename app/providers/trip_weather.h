#pragma once
// The weather step shared by the folder sync and the photo import: trips without weather get it
// from the web service, at most five requests at a time.

#include "models/fishing_trip.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace tarnwick {

class FishingTripNotifier;

// True when any of the day's high, low, weather code or conditions is known.
bool hasWeather(const FishingTrip& trip);

// Fetches the weather of each trip, in list order, in chunks of five: a chunk's requests run side
// by side and all of them end before the next chunk starts.
QCoro::Task<void> fetchWeatherInChunks(FishingTripNotifier& trips, QList<FishingTripPtr> needWeather);

} // namespace tarnwick
