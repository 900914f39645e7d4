/*
 * Converts a fishing day to a JSON object and back under the same keys in both directions. Date
 * and position must be present; the weather values and the venue name are optional, so a day whose
 * weather has not arrived still makes the round trip. A key changed in one method has to change in
 * the other, or a required field throws and an optional one silently comes back empty.
 */
#include "models/fishing_trip.h"

#include "models/record_json.h"

namespace tarnwick {

json::Json FishingTrip::toJson() const {
    json::Json j = json::Json::object();
    j["id"] = json::toStd(id);
    j["date"] = record_json::dateJson(date);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["temperatureHighCelsius"] = json::toJson(temperatureHighCelsius);
    j["temperatureLowCelsius"] = json::toJson(temperatureLowCelsius);
    // Built from the int itself, so code 3 goes out as 3; the reader refuses 3.0.
    j["weatherCode"] = weatherCode ? json::Json(*weatherCode) : json::Json(nullptr);
    j["conditions"] = json::toJson(conditions);
    j["windSpeedKmh"] = json::toJson(windSpeedKmh);
    j["windDirectionDegrees"] = json::toJson(windDirectionDegrees);
    j["pressureHpa"] = json::toJson(pressureHpa);
    j["humidityPercent"] = json::toJson(humidityPercent);
    j["precipitationMm"] = json::toJson(precipitationMm);
    j["venueName"] = json::toJson(venueName);
    return j;
}

FishingTripPtr FishingTrip::fromJson(const json::Json& object) {
    auto t = std::make_shared<FishingTrip>();
    t->id = json::optString(object, "id").value_or(QString());
    t->date = record_json::requireDate(object, "date");
    t->latitude = json::requireNumber(object, "latitude");
    t->longitude = json::requireNumber(object, "longitude");
    t->temperatureHighCelsius = json::optNumber(object, "temperatureHighCelsius");
    t->temperatureLowCelsius = json::optNumber(object, "temperatureLowCelsius");
    // Goes through optInt rather than optNumber so that a code too large for an int throws instead
    // of being cut down.
    t->weatherCode = record_json::optInt(object, "weatherCode");
    t->conditions = json::optString(object, "conditions");
    t->windSpeedKmh = json::optNumber(object, "windSpeedKmh");
    t->windDirectionDegrees = json::optNumber(object, "windDirectionDegrees");
    t->pressureHpa = json::optNumber(object, "pressureHpa");
    t->humidityPercent = json::optNumber(object, "humidityPercent");
    t->precipitationMm = json::optNumber(object, "precipitationMm");
    t->venueName = json::optString(object, "venueName");
    return t;
}

} // namespace tarnwick
