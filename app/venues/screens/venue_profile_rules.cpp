/*
 * Works out what a venue's page shows from the venue record alone, with no state and no side
 * effects. The camera and the overlay both ask hasUsableBoundary first and fall back to the
 * venue's own position, so the two agree on when a boundary counts.
 */
#include "venues/screens/venue_profile_rules.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

bool hasUsableBoundary(const Venue& venue) {
    return venue.boundaryPoints && venue.boundaryPoints->size() >= 3;
}

VenueCamera venueBoundsCamera(const Venue& venue) {
    const GeoPoint own{venue.latitude, venue.longitude};
    if (!hasUsableBoundary(venue)) return {own, 13.0};
    const auto& points = *venue.boundaryPoints;
    double minLat = points.first().latitude, maxLat = minLat;
    double minLng = points.first().longitude, maxLng = minLng;
    for (const GeoPoint& p : points) {
        minLat = std::min(minLat, p.latitude);
        maxLat = std::max(maxLat, p.latitude);
        minLng = std::min(minLng, p.longitude);
        maxLng = std::max(maxLng, p.longitude);
    }
    const GeoPoint centre{(minLat + maxLat) / 2.0, (minLng + maxLng) / 2.0};
    const double span = std::max(maxLat - minLat, maxLng - minLng);
    // A NaN span (a broken stored point) must not reach the map as a NaN zoom.
    if (!(span > 0.0) || !std::isfinite(span)) return {centre, 13.0};
    // A box 0.09 degrees wide gives log2(4000), about 11.97. One of 0.001 degrees gives about
    // 18.46 and is held at 18; one wider than 180 degrees would fall below 1 and is held at 1.
    return {centre, std::clamp(std::log2(360.0 / span), 1.0, 18.0)};
}

VenueOverlay venueOverlay(const Venue& venue) {
    VenueOverlay overlay;
    overlay.centre = GeoPoint{venue.latitude, venue.longitude};
    // The overlay still has its default kind here, so a venue without a boundary gets the circle
    // of 500 metres.
    if (!hasUsableBoundary(venue)) return overlay;
    // An area is closed to a polygon; other types keep their points as an open line.
    overlay.kind = venue.isAreaType() ? VenueOverlay::Kind::polygon : VenueOverlay::Kind::line;
    overlay.points = *venue.boundaryPoints;
    return overlay;
}

QString removeVenueText(const QString& venueName) {
    return QStringLiteral("This removes \"") + venueName +
           QStringLiteral("\" from your local catalog. It won't affect the shared version for other users.");
}

QString venueBadgeText(const Venue& venue) {
    if (venue.visibility != VenueVisibility::shared) return {};
    return venue.isDownloaded ? QStringLiteral("Published") : QStringLiteral("Pending review");
}

} // namespace tarnwick
