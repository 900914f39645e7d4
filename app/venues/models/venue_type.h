#pragma once
// The kind of water of a venue, with the one label, icon and colour every view shows for it.

#include <QColor>
#include <QString>

#include <optional>

namespace tarnwick {

enum class VenueType { lake, river, reservoir, canal, estuary };

QString valueName(VenueType value);
// "VenueType.lake".
QString textForm(VenueType value);
// Exact, case-sensitive value name; none for any other text.
std::optional<VenueType> venueTypeByName(const QString& name);

struct VenueTypeExtension {
    VenueTypeExtension() = delete;
    // "Lake", "River", "Reservoir", "Canal", "Estuary".
    static QString label(VenueType type);
    // Material Icons name: water, waves, water_drop, straighten, sailing.
    static QString icon(VenueType type);
    // Deep orange, purple, indigo, brown, red.
    static QColor color(VenueType type);
    // Lake, reservoir and estuary: a boundary of 3 or more points is drawn filled; the others as a line.
    static bool isAreaType(VenueType type);
};

} // namespace tarnwick
