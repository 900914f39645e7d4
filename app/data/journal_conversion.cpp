/*
 * Translates between the journal's model records and the row and companion types of its tables.
 * Most fields pass straight across. The exceptions are lists, kept as JSON text in one column, the
 * trip's normalized date, derived on writing and not read back, and the weather code,
 * range-checked on reading. A stored value that fails a check here raises FormatError, so the
 * caller gets a complete record or none.
 */
#include "data/journal_conversion.h"

#include "core/json/json.h"
#include "exceptions/exceptions.h"
#include "utils/date_utils.h"

#include <limits>

namespace tarnwick {

namespace {

// JSON quoting lets an entry contain commas or quotes without a separator rule of its own;
// decodeTextList is the inverse.
QString encodeTextList(const QStringList& list) {
    return QString::fromUtf8(json::dump(json::toJson(list)));
}

// One bad element rejects the whole text: ["a", 1] throws at the 1 and the "a" already collected
// is dropped. An empty array gives an empty list. The column argument serves only to name the
// source in the error.
QStringList decodeTextList(const QString& text, const char* column) {
    const json::Json value = json::parse(text);
    // Iterating a JSON object would visit its values, so without this test an object of strings
    // would pass as a list.
    if (!value.is_array())
        throw FormatError(QStringLiteral("Column %1 does not hold a JSON array").arg(QLatin1String(column)));
    QStringList out;
    out.reserve(qsizetype(value.size()));
    for (const auto& element : value) {
        // Testing the type first gives a FormatError with the column name instead of the JSON
        // library's own type error from get.
        if (!element.is_string())
            throw FormatError(QStringLiteral("Column %1 holds an element that is not a text").arg(QLatin1String(column)));
        out << json::fromStd(element.get<std::string>());
    }
    return out;
}

} // namespace

CatchesCompanion catchToCompanion(const Catch& r) {
    // The arguments are matched by position, not by name, so swapping neighbours such as latitude
    // and longitude can compile and store wrong data.
    return CatchesCompanion::insert(r.id, r.title, r.latitude, r.longitude, r.date, r.species, r.description, r.weightGrams,
                                    r.lengthMm, r.method, r.bait, r.rig, encodeTextList(r.imagePaths));
}

CatchPtr catchFromRow(const CatchRow& row) {
    auto c = std::make_shared<Catch>();
    c->id = row.id;
    c->title = row.title;
    c->species = row.species;
    c->description = row.description;
    c->weightGrams = row.weightGrams;
    c->lengthMm = row.lengthMm;
    c->method = row.method;
    c->bait = row.bait;
    c->rig = row.rig;
    c->latitude = row.latitude;
    c->longitude = row.longitude;
    c->imagePaths = decodeTextList(row.imagePathsJson, "image_paths_json");
    c->date = row.date;
    return c;
}

TripsCompanion tripToCompanion(const FishingTrip& r) {
    // The companion takes a 64-bit code; a trip without one keeps the optional empty, which is
    // stored as NULL.
    std::optional<qint64> code;
    if (r.weatherCode)
        code = *r.weatherCode;
    // The date goes in twice, as given and normalized. Both come from r.date here, so an update
    // through this function keeps the indexed normalized_date in step.
    return TripsCompanion::insert(r.id, r.date, normalizeDate(r.date), r.latitude, r.longitude, r.temperatureHighCelsius,
                                  r.temperatureLowCelsius, code, r.conditions, r.windSpeedKmh, r.windDirectionDegrees,
                                  r.pressureHpa, r.humidityPercent, r.precipitationMm, r.venueName);
}

FishingTripPtr tripFromRow(const TripRow& row) {
    auto t = std::make_shared<FishingTrip>();
    t->id = row.id;
    t->date = row.date;
    t->latitude = row.latitude;
    t->longitude = row.longitude;
    t->temperatureHighCelsius = row.temperatureHighCelsius;
    t->temperatureLowCelsius = row.temperatureLowCelsius;
    if (row.weatherCode) {
        // The test must precede the narrowing cast, which would otherwise change the value
        // silently. With a 32-bit int, 2147483647 passes and 2147483648 throws.
        if (*row.weatherCode < std::numeric_limits<int>::min() || *row.weatherCode > std::numeric_limits<int>::max())
            throw FormatError(QStringLiteral("Column weather_code holds %1, out of range").arg(*row.weatherCode));
        t->weatherCode = int(*row.weatherCode);
    }
    t->conditions = row.conditions;
    t->windSpeedKmh = row.windSpeedKmh;
    t->windDirectionDegrees = row.windDirectionDegrees;
    t->pressureHpa = row.pressureHpa;
    t->humidityPercent = row.humidityPercent;
    t->precipitationMm = row.precipitationMm;
    t->venueName = row.venueName;
    return t;
}

PoisCompanion poiToCompanion(const Poi& r) {
    // Tags are passed even when the list is empty, so an update replaces earlier tags instead of
    // leaving them in place.
    return PoisCompanion::insert(r.id, r.venueName, r.type, r.latitude, r.longitude, r.createdAt, r.label,
                                 encodeTextList(r.tags));
}

PoiPtr poiFromRow(const PoiRow& row) {
    auto p = std::make_shared<Poi>();
    p->id = row.id;
    p->venueName = row.venueName;
    p->type = row.type;
    p->label = row.label;
    p->tags = decodeTextList(row.tagsJson, "tags_json");
    p->latitude = row.latitude;
    p->longitude = row.longitude;
    p->createdAt = row.createdAt;
    return p;
}

PendingPhotosCompanion pendingPhotoToCompanion(const PendingPhoto& r) {
    return PendingPhotosCompanion::insert(r.id, r.imagePath, r.date);
}

PendingPhotoPtr pendingPhotoFromRow(const PendingPhotoRow& row) {
    auto p = std::make_shared<PendingPhoto>();
    p->id = row.id;
    p->imagePath = row.imagePath;
    p->date = row.date;
    return p;
}

} // namespace tarnwick
