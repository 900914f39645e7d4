/*
 * Maps the sort order to its name and back.
 */
#include "models/venue_catch_sort.h"

namespace tarnwick {

QString valueName(VenueCatchSort value) {
    return value == VenueCatchSort::mostRecent ? QStringLiteral("mostRecent") : QStringLiteral("heaviest");
}

QString textForm(VenueCatchSort value) {
    return QStringLiteral("VenueCatchSort.") + valueName(value);
}

// The comparison is case-sensitive, so "Heaviest" gives none. These texts must stay equal to those
// in valueName, or a written name no longer reads back.
std::optional<VenueCatchSort> venueCatchSortByName(const QString& name) {
    if (name == QLatin1String("mostRecent"))
        return VenueCatchSort::mostRecent;
    if (name == QLatin1String("heaviest"))
        return VenueCatchSort::heaviest;
    return std::nullopt;
}

} // namespace tarnwick
