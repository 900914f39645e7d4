/*
 * Copies venues, converts them to and from JSON, and tests their coordinates. fromJson fills in
 * defaults for missing optional keys and throws on unknown names, and it hands the outline to
 * venueBoundaryFromJson. The keys that toJson leaves out are those whose absence fromJson reads as
 * the same value. Coordinate ranges are not checked while reading; venuePositionProblem does that
 * as a separate step.
 */
#include "venues/models/venue.h"

#include "exceptions/exceptions.h"
#include "models/record_json.h"
#include "venues/models/venue_position.h"

#include <cmath>
#include <limits>

namespace tarnwick {

// An argument left as none keeps the current value. To clear the image paths, pass an empty list,
// not none. Copying the whole object carries the id over, so no new UUID is made.
Venue Venue::copyWith(std::optional<bool> hidden_, std::optional<QStringList> imagePaths_,
                      std::optional<bool> isDownloaded_, std::optional<VenueVisibility> visibility_) const {
    Venue copy = *this;
    if (hidden_)
        copy.hidden = *hidden_;
    if (imagePaths_)
        copy.imagePaths = std::move(*imagePaths_);
    if (isDownloaded_)
        copy.isDownloaded = *isDownloaded_;
    if (visibility_)
        copy.visibility = *visibility_;
    return copy;
}

json::Json Venue::toJson() const {
    json::Json j = json::Json::object();
    j["id"] = json::toStd(id);
    j["name"] = json::toStd(name);
    j["type"] = json::toStd(valueName(type));
    j["region"] = json::toStd(region);
    j["country"] = json::toStd(country);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["description"] = json::toStd(description);
    j["fishSpecies"] = json::toJson(fishSpecies);
    // An outline that is present but empty is written as an empty array, which keeps it distinct
    // from no outline. Each point becomes a pair such as [53.4, -9.1], latitude first.
    if (boundaryPoints) {
        json::Json points = json::Json::array();
        for (const GeoPoint& p : *boundaryPoints)
            points.push_back(json::Json::array({p.latitude, p.longitude}));
        j["boundaryPoints"] = std::move(points);
    }
    if (hidden)
        j["hidden"] = true;
    j["visibility"] = json::toStd(valueName(visibility));
    if (publishedBy)
        j["publishedBy"] = json::toStd(*publishedBy);
    if (publishedAt)
        j["publishedAt"] = record_json::dateJson(*publishedAt);
    if (publishedVersion)
        j["publishedVersion"] = *publishedVersion;
    if (isDownloaded)
        j["isDownloaded"] = true;
    if (!imagePaths.isEmpty())
        j["imagePaths"] = json::toJson(imagePaths);
    j["ranking"] = ranking;
    return j;
}

namespace {

// Drops the fraction towards zero and clamps before the cast, because converting a double outside
// the int range is undefined behaviour. So 7.9 gives 7, -2.5 gives -2 and 1e12 gives 2147483647.
int truncatedRanking(double value) {
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

} // namespace

Venue Venue::fromJson(const json::Json& object) {
    Venue v;
    // Without an id the venue keeps the UUID from its member initializer, so reading the same
    // object twice gives two different ids.
    if (auto id = json::optString(object, "id"))
        v.id = *id;
    v.name = json::requireString(object, "name");
    const QString typeName = json::requireString(object, "type");
    const auto type = venueTypeByName(typeName);
    if (!type)
        throw FormatError(QStringLiteral("Unknown venue type: ") + typeName);
    v.type = *type;
    // "region" wins over the alternative key "county"; with neither, the region is empty.
    if (auto region = json::optString(object, "region"))
        v.region = *region;
    else
        v.region = json::optString(object, "county").value_or(QString());
    // Tries "country", then "countryCode", and falls back to "IE" when both are missing.
    if (auto country = json::optString(object, "country"))
        v.country = *country;
    else
        v.country = json::optString(object, "countryCode").value_or(QStringLiteral("IE"));
    v.latitude = json::requireNumber(object, "latitude");
    v.longitude = json::requireNumber(object, "longitude");
    v.description = json::optString(object, "description").value_or(QString());
    v.fishSpecies = json::requireStringList(object, "fishSpecies");
    v.boundaryPoints = venueBoundaryFromJson(object);
    v.hidden = json::optBool(object, "hidden").value_or(false);
    // A missing visibility means personal, but a name that is present and unknown is an error and
    // does not fall back.
    if (auto visibilityName = json::optString(object, "visibility")) {
        const auto visibility = venueVisibilityByName(*visibilityName);
        if (!visibility)
            throw FormatError(QStringLiteral("Unknown venue visibility: ") + *visibilityName);
        v.visibility = *visibility;
    } else {
        v.visibility = VenueVisibility::personal;
    }
    v.publishedBy = json::optString(object, "publishedBy");
    v.publishedAt = record_json::optDate(object, "publishedAt");
    v.publishedVersion = json::optInteger(object, "publishedVersion");
    v.isDownloaded = json::optBool(object, "isDownloaded").value_or(false);
    v.imagePaths = json::optStringList(object, "imagePaths").value_or(QStringList());
    // Read as a general number, so a ranking written with a fraction is accepted and truncated.
    const auto ranking = json::optNumber(object, "ranking");
    v.ranking = ranking ? truncatedRanking(*ranking) : 0;
    return v;
}

// A missing key gives none, while an empty array gives a list without points. Numbers after the
// first two are type-checked and then ignored: [53.1, -9.2, 12] becomes latitude 53.1, longitude
// -9.2.
std::optional<QList<GeoPoint>> venueBoundaryFromJson(const json::Json& object) {
    if (!json::has(object, "boundaryPoints"))
        return std::nullopt;
    const json::Json& value = object.at("boundaryPoints");
    if (!value.is_array())
        throw FormatError(QStringLiteral("\"boundaryPoints\" is not an array"));
    QList<GeoPoint> points;
    points.reserve(qsizetype(value.size()));
    for (const json::Json& point : value) {
        if (!point.is_array())
            throw FormatError(QStringLiteral("A boundary point is not an array"));
        for (const json::Json& n : point) {
            if (!n.is_number())
                throw FormatError(QStringLiteral("A boundary point holds a value that is not a number"));
        }
        // Every reader takes a point as (latitude, longitude); one without both cannot be drawn or tested.
        if (point.size() < 2)
            throw FormatError(QStringLiteral("A boundary point has fewer than two numbers"));
        points.append(GeoPoint{point[0].get<double>(), point[1].get<double>()});
    }
    return points;
}

namespace {

// Written so that a NaN fails too.
bool onEarth(double latitude, double longitude) {
    // The limits are inclusive, so the poles and both 180 degree meridians pass.
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

} // namespace

// Returns none when all coordinates are in range, otherwise a phrase for the first problem found.
// The centre is tested before the outline, so a venue with both out of range reports only its
// position.
std::optional<QString> venuePositionProblem(const Venue& venue) {
    if (!onEarth(venue.latitude, venue.longitude)) return QStringLiteral("its position is out of range");
    if (venue.boundaryPoints) {
        for (const GeoPoint& point : *venue.boundaryPoints) {
            if (!onEarth(point.latitude, point.longitude)) return QStringLiteral("its boundary is out of range");
        }
    }
    return std::nullopt;
}

} // namespace tarnwick
