#pragma once
// The order of a venue's catch list.

#include <QString>

#include <optional>

namespace tarnwick {

enum class VenueCatchSort {
    mostRecent, // newest catch first
    heaviest,   // heaviest catch first
};

QString valueName(VenueCatchSort value);
// "VenueCatchSort.mostRecent".
QString textForm(VenueCatchSort value);
std::optional<VenueCatchSort> venueCatchSortByName(const QString& name);

} // namespace tarnwick
