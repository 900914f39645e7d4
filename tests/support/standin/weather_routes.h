#pragma once
// The weather side of the local stand-in of the web service: "/api/weather" (query lat, lng,
// date) with a reply that depends only on the query, so a developer's runs look the same each time.

#include "support/standin/stand_in_server.h"

#include <QByteArray>
#include <QString>

namespace tarnwick::testing {

// The body the weather route gives for a day (date text "YYYY-MM-DD"): all nine keys, with the
// weather code and the temperatures varying by the day of the month.
QByteArray standInWeatherBody(const QString& dateText);

// Answers GET /api/weather: 200 with standInWeatherBody for a well-formed query, 400 when lat,
// lng or date is missing or unreadable.
StandInHandler weatherRoute();

} // namespace tarnwick::testing
