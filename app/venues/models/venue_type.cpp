/*
 * Maps each kind of water to its names, label, icon and colour through one switch per property.
 * valueName() is the base of the text conversions: textForm() puts a prefix before it, and
 * venueTypeByName() searches by comparing its results, so the two directions cannot drift apart.
 */
#include "venues/models/venue_type.h"

namespace tarnwick {

QString valueName(VenueType value) {
    switch (value) {
    case VenueType::lake: return QStringLiteral("lake");
    case VenueType::river: return QStringLiteral("river");
    case VenueType::reservoir: return QStringLiteral("reservoir");
    case VenueType::canal: return QStringLiteral("canal");
    case VenueType::estuary: return QStringLiteral("estuary");
    }
    // Reached only by a number cast to the enum without being one of its values. With no default
    // label, compilers can warn about an enumerator that has no case.
    return {};
}

QString textForm(VenueType value) {
    return QStringLiteral("VenueType.") + valueName(value);
}

std::optional<VenueType> venueTypeByName(const QString& name) {
    // A new enumerator must be added to this list by hand, or its name would never be found.
    for (VenueType t : {VenueType::lake, VenueType::river, VenueType::reservoir, VenueType::canal, VenueType::estuary}) {
        if (valueName(t) == name)
            return t;
    }
    return std::nullopt;
}

QString VenueTypeExtension::label(VenueType type) {
    switch (type) {
    case VenueType::lake: return QStringLiteral("Lake");
    case VenueType::river: return QStringLiteral("River");
    case VenueType::reservoir: return QStringLiteral("Reservoir");
    case VenueType::canal: return QStringLiteral("Canal");
    case VenueType::estuary: return QStringLiteral("Estuary");
    }
    return {};
}

QString VenueTypeExtension::icon(VenueType type) {
    switch (type) {
    case VenueType::lake: return QStringLiteral("water");
    case VenueType::river: return QStringLiteral("waves");
    case VenueType::reservoir: return QStringLiteral("water_drop");
    case VenueType::canal: return QStringLiteral("straighten");
    case VenueType::estuary: return QStringLiteral("sailing");
    }
    return {};
}

QColor VenueTypeExtension::color(VenueType type) {
    switch (type) {
    // fromRgba() reads the number as alpha, red, green, blue; the leading FF makes the colour
    // opaque.
    case VenueType::lake: return QColor::fromRgba(0xFFFF5722);
    case VenueType::river: return QColor::fromRgba(0xFF9C27B0);
    case VenueType::reservoir: return QColor::fromRgba(0xFF3F51B5);
    case VenueType::canal: return QColor::fromRgba(0xFF795548);
    case VenueType::estuary: return QColor::fromRgba(0xFFF44336);
    }
    // A default QColor is invalid, which isValid() can tell from black.
    return {};
}

bool VenueTypeExtension::isAreaType(VenueType type) {
    return type == VenueType::lake || type == VenueType::reservoir || type == VenueType::estuary;
}

} // namespace tarnwick
