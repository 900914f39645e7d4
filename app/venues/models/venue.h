#pragma once
// A fishing venue of the catalogue. Treated as an immutable value: changes build a copy through
// copyWith. No value equality; in memory a venue is identified by its name.

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "models/geo_point.h"
#include "venues/models/venue_type.h"
#include "venues/models/venue_visibility.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tarnwick {

struct Venue {
    // A venue built without an identifier gets a new version-4 UUID.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString name;
    VenueType type = VenueType::lake;
    QString region; // empty when none is given
    QString country; // two-letter code
    double latitude = 0.0;
    double longitude = 0.0;
    QString description;
    QStringList fishSpecies;
    // Outline as (latitude, longitude) points, a closed polygon; none when the venue has none.
    std::optional<QList<GeoPoint>> boundaryPoints;
    bool hidden = false;
    VenueVisibility visibility = VenueVisibility::personal;
    std::optional<QString> publishedBy;
    std::optional<DateTime> publishedAt;
    std::optional<qint64> publishedVersion;
    bool isDownloaded = false;
    QStringList imagePaths;
    int ranking = 0; // popularity in the catalogue, higher first

    // The same venue (same id) with the given fields replaced; nothing else can change this way.
    Venue copyWith(std::optional<bool> hidden = std::nullopt,
                   std::optional<QStringList> imagePaths = std::nullopt,
                   std::optional<bool> isDownloaded = std::nullopt,
                   std::optional<VenueVisibility> visibility = std::nullopt) const;

    bool isAreaType() const { return VenueTypeExtension::isAreaType(type); }

    // Optional keys are written only when set ("hidden" and "isDownloaded" only when true).
    json::Json toJson() const;
    // Lenient reading of the legacy venue files; throws FormatError on a missing required key,
    // a wrong type, an unknown type or visibility name, or a bad date.
    static Venue fromJson(const json::Json& object);
};

// The "boundaryPoints" of a venue object, as every reader takes them: none when the key is absent;
// FormatError unless it is an array of number arrays of at least (latitude, longitude) each.
std::optional<QList<GeoPoint>> venueBoundaryFromJson(const json::Json& object);

} // namespace tarnwick
