#pragma once
// The venue side of the local stand-in of the web service: venue objects in the service's form
// and the popular-venue endpoint "/api/venues/popular" (query countryCode and limit).

#include "core/json/json.h"
#include "support/standin/stand_in_server.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tarnwick::testing {

// A venue object as the web service sends it: id, name, type, countryCode, latitude, longitude,
// and "version" when given.
json::Json serverVenue(const QString& id, const QString& name, std::optional<qint64> version = std::nullopt,
                       double latitude = 53.3, double longitude = -6.2);
QByteArray jsonBody(const json::Json& value);

// Answers GET /api/venues/popular with the venues of the requested country (at most `limit` of
// them, in the order given); an unknown country gets an empty array.
StandInHandler popularVenuesRoute(QMap<QString, QList<json::Json>> venuesByCountry);

} // namespace tarnwick::testing
