#pragma once
// A venue as the web service delivers it, with its points of interest.

#include "core/json/json.h"
#include "venues/models/poi_data.h"
#include "venues/models/venue.h"

#include <QList>

namespace tarnwick {

struct VenuePackage {
    Venue venue;
    QList<PoiData> pois;

    // {"venue": ..., "pois": [...]}
    json::Json toJson() const;
};

} // namespace tarnwick
