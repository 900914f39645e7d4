/*
 * Turns a catch into a JSON object and back. Title, position, date and at least one photo field
 * are required on reading, while the descriptive texts and measurements may be absent. The record
 * is filled field by field and handed out only at the end, so a throw partway leaves the caller
 * with no half-read catch.
 */
#include "models/catch.h"

#include "models/record_json.h"

namespace tarnwick {

json::Json Catch::toJson() const {
    json::Json j = json::Json::object();
    j["id"] = json::toStd(id);
    j["title"] = json::toStd(title);
    j["species"] = json::toJson(species);
    j["description"] = json::toJson(description);
    j["weightGrams"] = json::toJson(weightGrams);
    j["lengthMm"] = json::toJson(lengthMm);
    j["method"] = json::toJson(method);
    j["bait"] = json::toJson(bait);
    j["rig"] = json::toJson(rig);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["imagePaths"] = json::toJson(imagePaths);
    // The oldest files held a single path; a catch without photos has none to give.
    j["imagePath"] = imagePaths.isEmpty() ? json::Json(nullptr) : json::Json(json::toStd(imagePaths.first()));
    j["date"] = record_json::dateJson(date);
    return j;
}

CatchPtr Catch::fromJson(const json::Json& object) {
    auto c = std::make_shared<Catch>();
    // The test is on the optional, not on the list's length: an empty list that was read is kept,
    // and the null imagePath written beside it is never demanded as text.
    if (auto paths = json::optStringList(object, "imagePaths"))
        c->imagePaths = *paths;
    else
        c->imagePaths = QStringList{json::requireString(object, "imagePath")};
    // A missing id becomes "", the same state as a catch not saved yet.
    c->id = json::optString(object, "id").value_or(QString());
    c->title = json::requireString(object, "title");
    c->species = json::optString(object, "species");
    c->description = json::optString(object, "description");
    c->method = json::optString(object, "method");
    c->bait = json::optString(object, "bait");
    c->rig = json::optString(object, "rig");
    c->weightGrams = json::optNumber(object, "weightGrams");
    c->lengthMm = json::optNumber(object, "lengthMm");
    c->latitude = json::requireNumber(object, "latitude");
    c->longitude = json::requireNumber(object, "longitude");
    c->date = record_json::requireDate(object, "date");
    return c;
}

} // namespace tarnwick
