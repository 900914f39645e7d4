#pragma once
// Spatial rules of the log. Every distance is a whole number of kilometres (distanceKm rounds),
// and every threshold is compared with that whole number.

#include "models/geo_point.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The geodesic distance on WGS-84 in kilometres, rounded half away from zero (0 below about
// 500 m); 0 when no finite distance comes out (a latitude beyond ±90°).
double distanceKm(const GeoPoint& a, const GeoPoint& b);

// Even-odd test with latitude as the vertical axis, plane coordinates without wrap at ±180°.
bool isPointInPolygon(const QList<GeoPoint>& outline, double latitude, double longitude);

struct NearbyVenue {
    Venue venue;
    double distanceKm = 0.0;
};

// Venues whose outline of 3 or more points contains the position (distance 0), or whose centre is
// within 10 rounded km; nearest first, list order among equal distances.
QList<NearbyVenue> findNearbyVenues(const QList<Venue>& venues, double latitude, double longitude);

// The name of the venue with the nearest centre within 10 rounded km; the earlier of equal ones.
std::optional<QString> findNearestVenueName(const QList<Venue>& venues, double latitude, double longitude);

// Cluster centres in input order: a point becomes a centre unless one lies within 2 rounded km.
QList<GeoPoint> clusterLocations(const QList<GeoPoint>& points);

} // namespace tarnwick
