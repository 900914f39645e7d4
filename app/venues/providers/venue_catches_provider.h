#pragma once
// Which of the angler's catches were made at a venue (the journal stores no link: position only),
// and the venue page's view of them: filtered by month, species and method, sorted by date or
// weight, with the species and methods that occur for its menus.
//
// The per-venue entries are keyed by the venue record (a changed venue is a new record) and are
// dropped once nothing watches them, so editing venues does not pile up entries for the run.

#include "core/state/provider_container.h"
#include "models/venue_catch_sort.h"
#include "providers/catch_provider.h"
#include "venues/providers/venue_list_provider.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnwick {

// A catch belongs to a venue when it lies inside its boundary of 3 or more points, or at most
// 2 whole kilometres from its centre.
bool catchBelongsToVenue(const Venue& venue, const Catch& record);
// distanceKm(a, b) <= km for a whole km, without the geodesic where a plane estimate settles it;
// false when either position cannot be measured from.
bool withinWholeKm(const GeoPoint& a, const GeoPoint& b, double km);

// The catches of one venue in catch-list order.
extern const ProviderFamily<CatchList, VenuePtr> venueCatchesProvider;
// Those catches after the four filter holders, in the chosen order.
extern const ProviderFamily<CatchList, VenuePtr> filteredVenueCatchesProvider;
// Distinct non-empty species / methods among the venue's catches, code-unit order.
extern const ProviderFamily<QStringList, VenuePtr> venueCatchSpeciesListProvider;
extern const ProviderFamily<QStringList, VenuePtr> venueCatchMethodsListProvider;

// One value each for the whole program: a choice made on one venue page holds on the next.
extern const StateProvider<std::optional<int>> venueMonthFilterProvider; // 1..12
extern const StateProvider<std::optional<QString>> venueCatchSpeciesFilterProvider;
extern const StateProvider<std::optional<QString>> venueMethodFilterProvider;
extern const StateProvider<VenueCatchSort> venueCatchSortProvider;

QList<CatchPtr> filterAndSortVenueCatches(const QList<CatchPtr>& catches, std::optional<QString> method,
                                          std::optional<int> month, VenueCatchSort sort,
                                          std::optional<QString> species);

// The catch list with a grid index of positions, built once per list, so each venue's catches
// are found without walking every catch.
class CatchPositionIndex {
public:
    explicit CatchPositionIndex(CatchList catches);
    const CatchList& catches() const { return m_catches; }
    // Positions in the list of the catches that may lie in the box (a superset), ascending.
    QList<int> candidates(double south, double west, double north, double east) const;
    // The catches of the venue, in list order.
    QList<CatchPtr> catchesOf(const Venue& venue) const;
    // The catches for which `belongs` holds, looked for only inside the venue's boundary box and
    // within `km` whole kilometres of its centre; in list order.
    QList<CatchPtr> catchesNear(const Venue& venue, double km, const std::function<bool(const Catch&)>& belongs) const;

private:
    CatchList m_catches;
    QHash<qint64, QList<int>> m_cells;
};
using CatchPositionIndexPtr = std::shared_ptr<const CatchPositionIndex>;
extern const Provider<CatchPositionIndexPtr> catchPositionIndexProvider;

} // namespace tarnwick
