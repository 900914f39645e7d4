/*
 * Carries shared venue records between C++ and QML variants, and finds one in the loaded list for
 * pages that know just an id or a name.
 */
#include "venues/widgets/venue_value.h"

#include "core/state/app_container.h"
#include "ui/app_navigator.h"

#include <QUrl>

namespace tarnwick {

VenueValue venueValueOf(const QVariant& value) {
    // The type must match exactly; no conversion is tried.
    if (value.metaType() == QMetaType::fromType<VenueValue>()) return value.value<VenueValue>();
    return VenueValue();
}

bool openVenueProfile(const VenuePtr& venue) {
    if (!venue) return false;
    return AppNavigator::instance()->push(QUrl(QString::fromLatin1(kVenueProfilePage)),
                                          {{QStringLiteral("venue"), QVariant::fromValue(VenueValue(venue))}});
}

QVariant VenueProfile::find(const QString& id, const QString& name) const {
    ProviderContainer* container = appContainer();
    if (!container) return QVariant::fromValue(VenueValue());
    const VenueList venues = container->read(venueListProvider);
    VenuePtr byName;
    for (const VenuePtr& v : *venues) {
        if (!id.isEmpty() && v->id == id) return QVariant::fromValue(VenueValue(v));
        // The name match is only remembered, since a later venue may still match the id and wins.
        // An empty id or name matches nothing.
        if (!byName && !name.isEmpty() && v->name == name) byName = v;
    }
    return QVariant::fromValue(VenueValue(byName));
}

} // namespace tarnwick
