/*
 * Builds venue JSON and a canned reply for the popular-venue endpoint. Objects made by serverVenue
 * go into a map keyed by country, and the route's handler picks from that map on each request. The
 * handler holds its own copy, so later changes to the caller's map don't reach it.
 */
#include "support/venue_routes.h"

namespace tarnwick::testing {

json::Json serverVenue(const QString& id, const QString& name, std::optional<qint64> version, double latitude,
                       double longitude) {
    json::Json v = json::Json::object();
    v["id"] = json::toStd(id);
    v["name"] = json::toStd(name);
    v["type"] = "lake";
    v["countryCode"] = "IE";
    v["latitude"] = latitude;
    v["longitude"] = longitude;
    if (version) v["version"] = *version;
    return v;
}

QByteArray jsonBody(const json::Json& value) {
    return json::dump(value);
}

StandInHandler popularVenuesRoute(QMap<QString, QList<json::Json>> venuesByCountry) {
    return [venuesByCountry](const StandInRequest& request) -> std::optional<StandInReply> {
        if (request.method != "GET" || request.path != QStringLiteral("/api/venues/popular")) return std::nullopt;
        const QString country = request.queryValue(QStringLiteral("countryCode")).value_or(QString());
        bool ok = false;
        // A missing or non-numeric limit leaves ok false and the whole list is sent; with limit 0
        // the first size check already stops the loop.
        const int limit = request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
        json::Json array = json::Json::array();
        for (const json::Json& v : venuesByCountry.value(country)) {
            if (ok && int(array.size()) >= limit) break;
            array.push_back(v);
        }
        return StandInReply::json(200, json::dump(array));
    };
}

} // namespace tarnwick::testing
