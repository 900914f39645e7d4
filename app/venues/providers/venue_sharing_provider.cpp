/*
 * Connects the library with the shared venues of the service and with the map view. Searches,
 * update checks and suggestions are recomputed when a value they watch changes, so they read all
 * they depend on before their first await. Suggestions start from places whose catches have no
 * venue in the library, ask the service around each in turn and keep venues with a catch close by.
 * The viewport holder instead queries the storage for each new view and numbers its calls, so that
 * a late answer cannot replace a newer one.
 */
#include "venues/providers/venue_sharing_provider.h"

#include "core/async/async_gate.h"
#include "core/number_text.h"
#include "domain/geo_rules.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "utils/log.h"
#include "venues/providers/venue_catch_matcher.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/services/venue_storage_service.h"

#include <cmath>

namespace tarnwick {

namespace {

const QString kSharingTag = QStringLiteral("VenueSharing");
const QString kViewportTag = QStringLiteral("VenuesInViewport");

// Lets one nearby lookup of the suggestions run at a time, also across computations: a computation
// that replaced another waits for the older one's request to come back before sending its own.
AsyncGate& lookupGate() {
    static AsyncGate gate;
    return gate;
}

bool nearCentre(const Venue& venue, const Catch& c, double km) {
    return withinWholeKm(GeoPoint{c.latitude, c.longitude}, GeoPoint{venue.latitude, venue.longitude}, km);
}

} // namespace

const StateProvider<QString> sharedVenueSearchProvider{QString()};
const StateProvider<int> sharedVenuePageProvider{0};
const StateProvider<std::optional<VenueType>> sharedVenueTypeFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> sharedVenueRegionFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> sharedVenueCountryFilterProvider{std::nullopt};

const FutureProvider<VenueSearchResult> sharedVenueResultsProvider{[](Ref& ref) -> QCoro::Task<VenueSearchResult> {
    const QString query = ref.watch(sharedVenueSearchProvider);
    const int page = ref.watch(sharedVenuePageProvider);
    const auto type = ref.watch(sharedVenueTypeFilterProvider);
    const auto region = ref.watch(sharedVenueRegionFilterProvider);
    const auto countryFilter = ref.watch(sharedVenueCountryFilterProvider);
    // Selecting the one field keeps other settings changes from repeating the search.
    const QString homeCountry =
        ref.watch(settingsProvider.select([](const SettingsStatePtr& s) { return s->homeCountry; }));
    // No filter means the home country, and a filter that is set overrides it. If the chosen text
    // is empty, no country is sent, so an empty filter lifts the home country.
    std::optional<QString> country = countryFilter ? *countryFilter : homeCountry;
    if (country && country->isEmpty()) country.reset();
    co_return co_await VenueApiService::_instance().searchVenues(country, page, query, region, 20, type);
}};

const FutureProvider<QSet<QString>> venueUpdateCheckProvider{
    [](Ref& ref) -> QCoro::Task<QSet<QString>> {
        const VenueList venues = ref.watch(venueListProvider);
        QList<VenueVersion> candidates;
        for (const VenuePtr& v : *venues) {
            if (v->isDownloaded && v->publishedVersion) candidates.append({v->id, *v->publishedVersion});
        }
        // Without a downloaded venue that carries a version, no request is made.
        if (candidates.isEmpty()) co_return QSet<QString>();
        co_return co_await VenueApiService::_instance().checkUpdates(candidates);
    },
    Lifetime::AutoDispose};

// Kept up to date catch by catch by the matcher: the clustering of the catches the nearby search
// over the library finds no venue for, without searching around every venue on each change.
const Provider<QList<GeoPoint>> unmatchedCatchLocationsProvider{
    [](Ref& ref) { return ref.watch(venueCatchMatchProvider).matcher->unmatchedPlaces(); }};

bool _hasCatchNearVenue(const Venue& venue, const QList<CatchPtr>& catches) {
    const bool boundary = venue.boundaryPoints && venue.boundaryPoints->size() > 2;
    for (const CatchPtr& c : catches) {
        // Tested before the latitude shortcut, as a large boundary can reach further than 0.02
        // degrees from the centre.
        if (boundary && isPointInPolygon(*venue.boundaryPoints, c->latitude, c->longitude)) return true;
        // More than 0.02° of latitude apart is more than 2 km: no geodesic needed.
        if (std::abs(c->latitude - venue.latitude) > 0.02) continue;
        // A whole 1 km reaches to the rounding edge of 1.5 km, well inside the 2.2 km of latitude
        // the shortcut lets through.
        if (nearCentre(venue, *c, 1.0)) return true;
    }
    return false;
}

const FutureProvider<QList<VenuePackage>> suggestedVenuesProvider{
    [](Ref& ref) -> QCoro::Task<QList<VenuePackage>> {
        const QList<GeoPoint> locations = ref.watch(unmatchedCatchLocationsProvider);
        if (locations.isEmpty()) co_return QList<VenuePackage>();
        const CatchList catches = ref.watch(catchProvider);
        const VenueList venues = ref.watch(venueListProvider);

        QSet<QString> libraryIds;
        for (const VenuePtr& v : *venues) libraryIds.insert(v->id);
        QList<VenuePackage> suggestions;
        // Holds accepted and rejected ids alike: a venue found around two places is judged once
        // and cannot be suggested twice.
        QSet<QString> considered;
        AsyncGate& gate = lookupGate();
        for (const GeoPoint& at : locations) {
            QList<VenuePackage> found;
            {
                // The inner block ends the pass once the answer is in, so a waiting newer
                // computation can get in between two lookups rather than after the last.
                const AsyncGate::Pass pass = co_await gate.enter();
                // A newer computation took over while this one waited: it does the lookups.
                if (!ref.mounted()) co_return suggestions;
                try {
                    found = co_await VenueApiService::_instance().findNearbyVenues(at.latitude, at.longitude);
                } catch (...) {
                    // A failed lookup leaves found empty, and the remaining places are still
                    // asked.
                    Log::info(kSharingTag, QStringLiteral("Nearby lookup failed for (") + shortestNumberText(at.latitude) +
                                               QLatin1Char(',') + shortestNumberText(at.longitude) +
                                               QStringLiteral("): ") + errorText(std::current_exception()));
                }
            }
            if (!ref.mounted()) co_return suggestions;
            for (const VenuePackage& package : found) {
                const QString& id = package.venue.id;
                if (libraryIds.contains(id) || considered.contains(id)) continue;
                considered.insert(id);
                // The service was asked about a clustered place; the catches themselves decide
                // whether the venue is near enough.
                if (_hasCatchNearVenue(package.venue, *catches)) suggestions.append(package);
            }
        }
        co_return suggestions;
    }};

namespace {
ViewportVenuesNotifier::BoundsQuery& boundsQueryForTesting() {
    // While this is empty, the storage answers. It is one value for the whole program, so a test
    // that sets it has to clear it again.
    static ViewportVenuesNotifier::BoundsQuery query;
    return query;
}
} // namespace

void ViewportVenuesNotifier::_setQueryForTesting(BoundsQuery query) { boundsQueryForTesting() = std::move(query); }

ViewportVenuesNotifier::ViewportVenuesNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<VenuePtr>>()), m_storage(VenueStorageService::instance()) {}

QCoro::Task<void> ViewportVenuesNotifier::setBounds(double north, double south, double east, double west) {
    // If call 1 still waits when call 2 starts, m_calls is 2 and answer 1 is dropped, even if it
    // arrives last.
    const int call = ++m_calls;
    QList<Venue> found;
    try {
        // Both sources take north, east, south, west, while setBounds takes north, south, east,
        // west; all are doubles, so a mix-up would compile.
        if (const auto& query = boundsQueryForTesting()) {
            found = co_await query(north, east, south, west);
        } else {
            found = co_await m_storage.findInBounds(north, east, south, west);
        }
    } catch (...) {
        Log::warn(kViewportTag, QStringLiteral("findInBounds failed"), std::current_exception());
        // After a failure the venues shown before stay in place.
        co_return;
    }
    // A later setBounds or a reset happened meanwhile, or the holder is gone: the answer is stale.
    if (call != m_calls || !mounted()) co_return;
    auto next = std::make_shared<QList<VenuePtr>>();
    next->reserve(found.size());
    for (Venue& v : found) next->append(makeVenuePtr(std::move(v)));
    setState(std::move(next));
}

void ViewportVenuesNotifier::reset() {
    // Raised although no query starts: it makes an answer still on its way stale, which could
    // otherwise bring back venues of the previous folder.
    ++m_calls;
    if (!mounted()) return;
    setState(std::make_shared<const QList<VenuePtr>>());
}

const NotifierProvider<ViewportVenuesNotifier> venuesInViewportProvider{[](Ref& ref) {
    auto holder = std::make_shared<ViewportVenuesNotifier>(ref);
    ref.listen(settingsProvider, [h = holder.get()](const SettingsStatePtr& previous, const SettingsStatePtr& next) {
        // Missing previous settings count as no folder, so a first notification that has one also
        // clears the venues.
        const auto before = previous ? previous->libraryRootPath : std::nullopt;
        if (before != next->libraryRootPath) h->reset();
    });
    return holder;
}};

} // namespace tarnwick
