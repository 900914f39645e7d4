/*
 * Holds the display table of point-of-interest types and finds a key in it by a linear scan. The
 * table is constructed at program start, in no fixed order relative to other source files, so no
 * static initialiser elsewhere may rely on it.
 */
#include "constants/poi_types.h"

namespace tarnwick {

// Material palette primaries.
const QList<PoiTypeInfo> poiTypes{
    {QStringLiteral("fishing_spot"), QStringLiteral("Fishing Spot"), QStringLiteral("phishing"), QColor::fromRgba(0xFF4CAF50)},
    {QStringLiteral("parking"), QStringLiteral("Parking"), QStringLiteral("local_parking"), QColor::fromRgba(0xFF607D8B)},
    {QStringLiteral("kayak_launch"), QStringLiteral("Kayak Launch"), QStringLiteral("kayaking"), QColor::fromRgba(0xFFFF9800)},
    {QStringLiteral("boat_ramp"), QStringLiteral("Boat Ramp"), QStringLiteral("directions_boat"), QColor::fromRgba(0xFF3F51B5)},
    {QStringLiteral("swim_area"), QStringLiteral("Swim Area"), QStringLiteral("pool"), QColor::fromRgba(0xFF00BCD4)},
    {QStringLiteral("picnic_area"), QStringLiteral("Picnic Area"), QStringLiteral("deck"), QColor::fromRgba(0xFF795548)},
    {QStringLiteral("viewpoint"), QStringLiteral("Viewpoint"), QStringLiteral("landscape"), QColor::fromRgba(0xFF009688)},
    {QStringLiteral("toilet"), QStringLiteral("Toilet"), QStringLiteral("wc"), QColor::fromRgba(0xFF9E9E9E)},
};

// Returns a copy, since the entry for an unknown key exists only for this call. Matching is
// case-sensitive: "Parking" misses "parking" and comes back with the place icon.
PoiTypeInfo getPoiTypeInfo(const QString& type) {
    for (const PoiTypeInfo& info : poiTypes) {
        if (info.type == type)
            return info;
    }
    return PoiTypeInfo{type, type, QStringLiteral("place"), QColor::fromRgba(0xFF673AB7)};
}

} // namespace tarnwick
