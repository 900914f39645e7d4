/*
 * Nests the venue's JSON beside an array of its points in list order, empty when there are none.
 */
#include "venues/models/venue_package.h"

namespace tarnwick {

json::Json VenuePackage::toJson() const {
    json::Json j = json::Json::object();
    j["venue"] = venue.toJson();
    json::Json points = json::Json::array();
    for (const PoiData& p : pois)
        points.push_back(p.toJson());
    j["pois"] = std::move(points);
    return j;
}

} // namespace tarnwick
