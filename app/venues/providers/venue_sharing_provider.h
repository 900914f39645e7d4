#pragma once
// The state that joins the venue library to the web service's catalogue and to the map: the
// catalogue search (text, page, filters and its pending page of results), the update check of
// downloaded venues, the suggestions of catalogue venues near catches no library venue covers,
// and the library venues inside the map's visible area.

#include "core/state/provider_container.h"
#include "models/catch.h"
#include "models/geo_point.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/services/venue_api_service.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tarnwick {

// Catalogue search, one value each for the whole run.
extern const StateProvider<QString> sharedVenueSearchProvider;
extern const StateProvider<int> sharedVenuePageProvider; // from 0
extern const StateProvider<std::optional<VenueType>> sharedVenueTypeFilterProvider;
extern const StateProvider<std::optional<QString>> sharedVenueRegionFilterProvider;
extern const StateProvider<std::optional<QString>> sharedVenueCountryFilterProvider; // none: home country

// The page of the current search; a new search on every input change (of the settings, only the
// home country counts), the same one again after an invalidate (which keeps the old outcome).
extern const FutureProvider<VenueSearchResult> sharedVenueResultsProvider;
// Ids of downloaded library venues with a newer catalogue version. No request without candidates.
// Dropped when nothing watches it; asked again when next watched.
extern const FutureProvider<QSet<QString>> venueUpdateCheckProvider;
// Catalogue venues near the angler's unmatched catches, not in the library, found one position
// after another; a failed lookup is logged and skipped.
extern const FutureProvider<QList<VenuePackage>> suggestedVenuesProvider;
// Clustered positions of the catches that no library venue covers (boundary or 10 km).
extern const Provider<QList<GeoPoint>> unmatchedCatchLocationsProvider;

// A catch inside the venue's boundary of more than 2 points, or within 1 whole km of its centre.
bool _hasCatchNearVenue(const Venue& venue, const QList<CatchPtr>& catches);

// The library venues in the map's visible area. Only the latest setBounds since the last reset
// may publish; a library-folder change resets it.
class ViewportVenuesNotifier : public Notifier<VenueList> {
public:
    explicit ViewportVenuesNotifier(Ref& ref);

    // Returns when the query is done (its answer dropped when stale); never raises.
    QCoro::Task<void> setBounds(double north, double south, double east, double west);
    // Empties the list and makes every query in flight stale.
    void reset();

    int callCounter() const { return m_calls; }

    // Test seam: replaces the storage query (north, east, south, west) so a test can hold answers
    // back and release them out of order. None in the program.
    using BoundsQuery = std::function<QCoro::Task<QList<Venue>>(double, double, double, double)>;
    static void _setQueryForTesting(BoundsQuery query);

private:
    VenueStorageService& m_storage;
    int m_calls = 0;
};

extern const NotifierProvider<ViewportVenuesNotifier> venuesInViewportProvider;

} // namespace tarnwick
