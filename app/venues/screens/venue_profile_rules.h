#pragma once
// The venue page's pure rules: where its map opens, what its overlay draws and the texts built from
// the venue. Kept apart from the page so each rule is tested as a table.

#include "models/geo_point.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

namespace tarnwick {

struct VenueCamera {
    GeoPoint centre;
    double zoom = 13.0;
};

// The camera the page's map opens at: the centre of the boundary's box at zoom log2(360 / span)
// clamped to 1..18 (not rounded); the venue's own position at 13 without a usable boundary or when
// the box has no size.
VenueCamera venueBoundsCamera(const Venue& venue);

// True when the boundary has the 3 points a polygon or a line needs.
bool hasUsableBoundary(const Venue& venue);

// What the page's overlay draws around the venue.
struct VenueOverlay {
    enum class Kind { circle, polygon, line };
    Kind kind = Kind::circle;
    GeoPoint centre;               // the circle's centre
    double radiusMetres = 500.0;   // the circle's radius
    QList<GeoPoint> points;        // the polygon's or the line's points
};
VenueOverlay venueOverlay(const Venue& venue);

// The remove dialog's text.
QString removeVenueText(const QString& venueName);
// The catalogue badge under a shared venue's name: "Published", "Pending review" or empty.
QString venueBadgeText(const Venue& venue);

} // namespace tarnwick
