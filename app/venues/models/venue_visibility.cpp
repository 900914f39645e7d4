/*
 * Converts the two visibilities to text and back; text that matches neither name exactly gives
 * none.
 */
#include "venues/models/venue_visibility.h"

namespace tarnwick {

QString valueName(VenueVisibility value) {
    // Every value but personal reads as shared, so a third enumerator would need its own branch.
    return value == VenueVisibility::personal ? QStringLiteral("personal") : QStringLiteral("shared");
}

QString textForm(VenueVisibility value) {
    return QStringLiteral("VenueVisibility.") + valueName(value);
}

std::optional<VenueVisibility> venueVisibilityByName(const QString& name) {
    if (name == QLatin1String("personal"))
        return VenueVisibility::personal;
    if (name == QLatin1String("shared"))
        return VenueVisibility::shared;
    return std::nullopt;
}

} // namespace tarnwick
