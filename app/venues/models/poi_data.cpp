/*
 * Converts a point of interest to and from its JSON object, in which only the label may be
 * missing.
 */
#include "venues/models/poi_data.h"

namespace tarnwick {

json::Json PoiData::toJson() const {
    json::Json j = json::Json::object();
    j["type"] = json::toStd(type);
    if (label)
        j["label"] = json::toStd(*label);
    // Written even when the list is empty, because fromJson requires the key.
    j["tags"] = json::toJson(tags);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    return j;
}

PoiData PoiData::fromJson(const json::Json& object) {
    PoiData p;
    p.type = json::requireString(object, "type");
    p.label = json::optString(object, "label");
    p.tags = json::requireStringList(object, "tags");
    p.latitude = json::requireNumber(object, "latitude");
    p.longitude = json::requireNumber(object, "longitude");
    return p;
}

} // namespace tarnwick
