/*
 * Converts a point of interest to JSON and back. The venue name travels as plain text and is not
 * checked against any venue here, so a reader can get a point whose venue does not exist.
 */
#include "models/poi.h"

#include "models/record_json.h"

namespace tarnwick {

json::Json Poi::toJson() const {
    json::Json j = json::Json::object();
    j["id"] = json::toStd(id);
    j["venueName"] = json::toStd(venueName);
    j["type"] = json::toStd(type);
    j["label"] = json::toJson(label);
    j["tags"] = json::toJson(tags);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["createdAt"] = record_json::dateJson(createdAt);
    return j;
}

PoiPtr Poi::fromJson(const json::Json& object) {
    auto p = std::make_shared<Poi>();
    p->id = json::optString(object, "id").value_or(QString());
    p->venueName = json::requireString(object, "venueName");
    p->type = json::requireString(object, "type");
    p->label = json::optString(object, "label");
    // Unlike the label, the tags must be present: a point without tags needs an empty list.
    p->tags = json::requireStringList(object, "tags");
    p->latitude = json::requireNumber(object, "latitude");
    p->longitude = json::requireNumber(object, "longitude");
    p->createdAt = record_json::requireDate(object, "createdAt");
    return p;
}

} // namespace tarnwick
