/*
 * Converts a photo awaiting a position to JSON and back; the image path is required.
 */
#include "models/pending_photo.h"

#include "models/record_json.h"

namespace tarnwick {

json::Json PendingPhoto::toJson() const {
    json::Json j = json::Json::object();
    j["id"] = json::toStd(id);
    j["imagePath"] = json::toStd(imagePath);
    j["date"] = record_json::dateJson(date);
    return j;
}

PendingPhotoPtr PendingPhoto::fromJson(const json::Json& object) {
    auto p = std::make_shared<PendingPhoto>();
    p->id = json::optString(object, "id").value_or(QString());
    p->imagePath = json::requireString(object, "imagePath");
    // No date is a normal state here: it is written as null, and optDate reads null back as none.
    p->date = record_json::optDate(object, "date");
    return p;
}

} // namespace tarnwick
