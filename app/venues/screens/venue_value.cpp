/*
 * Wraps a venue in a VenueValue to open its profile page, and unwraps it again; a null venue
 * pushes nothing and returns false.
 */
#include "venues/screens/venue_value.h"

#include "screens/app_navigator.h"

#include <QUrl>

namespace tarnwick {

VenueValue venueValueOf(const QVariant& value) {
    // Only this exact type is unpacked; anything else gives a default VenueValue.
    if (value.metaType() == QMetaType::fromType<VenueValue>()) return value.value<VenueValue>();
    return VenueValue();
}

bool openVenueProfile(const VenuePtr& venue) {
    if (!venue) return false;
    return AppNavigator::instance()->push(QUrl(QString::fromLatin1(kVenueProfilePage)),
                                          {{QStringLiteral("venue"), QVariant::fromValue(VenueValue(venue))}});
}

} // namespace tarnwick
