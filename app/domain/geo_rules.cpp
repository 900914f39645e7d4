/*
 * Answers where a position lies relative to venues and to other positions. The searches and the
 * clustering build on distanceKm and so work with whole kilometres; the outline test works on raw
 * degrees instead. Nothing is kept between calls.
 */
#include "domain/geo_rules.h"

#include "core/number_text.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

double distanceKm(const GeoPoint& a, const GeoPoint& b) {
    // GeographicLib's inverse solution converges for every pair of points, antipodal ones too.
    double metres = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, metres);
    if (!std::isfinite(metres))
        return 0.0;
    // 1400 m gives 1 and 1600 m gives 2, so a limit in the callers really cuts half a kilometre
    // away from its number.
    return roundHalfAwayFromZero(metres * 0.001);
}

bool isPointInPolygon(const QList<GeoPoint>& outline, double latitude, double longitude) {
    bool inside = false;
    if (outline.isEmpty())
        return inside;
    // Starting j at the last point adds the edge that closes the outline, so the first point need
    // not be repeated at the end.
    qsizetype j = outline.size() - 1;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const double yi = outline[i].latitude, xi = outline[i].longitude;
        const double yj = outline[j].latitude, xj = outline[j].longitude;
        // Counts an edge when one end is above the latitude and the other is not. A horizontal
        // edge never qualifies, which keeps the divisor below from being zero, and a corner
        // exactly at the latitude isn't counted twice where the outline passes through it.
        if ((yi > latitude) != (yj > latitude)) {
            // The longitude where the edge meets the latitude. In a square from 0 to 10 degrees,
            // the point 5, 5 meets edges at 0 and 10; just 10 lies beyond it, so one flip leaves
            // it inside.
            const double x = (xj - xi) * (latitude - yi) / (yj - yi) + xi;
            if (longitude < x)
                inside = !inside;
        }
        j = i;
    }
    return inside;
}

QList<NearbyVenue> findNearbyVenues(const QList<Venue>& venues, double latitude, double longitude) {
    const GeoPoint position{latitude, longitude};
    QList<NearbyVenue> nearby;
    for (const Venue& venue : venues) {
        if (venue.boundaryPoints && venue.boundaryPoints->size() >= 3
            && isPointInPolygon(*venue.boundaryPoints, latitude, longitude)) {
            nearby.append({venue, 0.0});
            // Skips the centre test, so a large water is listed at 0 even when its centre is more
            // than 10 km away.
            continue;
        }
        const double d = distanceKm(position, GeoPoint{venue.latitude, venue.longitude});
        if (d <= 10.0)
            nearby.append({venue, d});
    }
    std::stable_sort(nearby.begin(), nearby.end(),
                     [](const NearbyVenue& a, const NearbyVenue& b) { return a.distanceKm < b.distanceKm; });
    return nearby;
}

std::optional<QString> findNearestVenueName(const QList<Venue>& venues, double latitude, double longitude) {
    const GeoPoint position{latitude, longitude};
    double best = std::numeric_limits<double>::infinity();
    std::optional<QString> name;
    for (const Venue& venue : venues) {
        const double d = distanceKm(position, GeoPoint{venue.latitude, venue.longitude});
        // Outlines play no part here. Distances of 4, 3 and 3 pick the second venue, because an
        // equal distance doesn't replace it.
        if (d < best && d <= 10.0) {
            name = venue.name;
            best = d;
        }
    }
    return name;
}

QList<GeoPoint> clusterLocations(const QList<GeoPoint>& points) {
    QList<GeoPoint> centres;
    for (const GeoPoint& point : points) {
        // Rounded values below 2 are 0 and 1, so the real reach is about 1.5 km. Centres don't
        // move, so the result depends on input order.
        const bool near = std::any_of(centres.cbegin(), centres.cend(),
                                      [&](const GeoPoint& c) { return distanceKm(c, point) < 2.0; });
        if (!near)
            centres.append(point);
    }
    return centres;
}

} // namespace tarnwick
