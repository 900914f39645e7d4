#pragma once
// The angler's venue library in memory and what the venues screen derives from it: the six filter
// holders of My Venues, the species and region lists of its filter panel, the three most recently
// fished venues, and the filtered list ordered by a fuzzy search score or by popularity.
//
// In memory a venue is identified by its NAME (list operations replace and delete by exact name),
// while the venue database keys rows by id. Each list entry is a shared, immutable record; a
// changed venue is a new record, so per-venue holders keyed by the record never see stale data.

#include "core/state/provider_container.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

class VenueStorageService;

using VenuePtr = std::shared_ptr<const Venue>;
using VenueList = std::shared_ptr<const QList<VenuePtr>>;

VenuePtr makeVenuePtr(Venue venue);
// Plain copies, for the rules that take records by value.
QList<Venue> venueValues(const QList<VenuePtr>& venues);

class VenueListNotifier : public Notifier<VenueList> {
public:
    explicit VenueListNotifier(Ref& ref);

    // Publishes every stored venue (by name); logs "Loaded N venues".
    QCoro::Task<void> loadVenues();
    // Saves, then replaces every entry of that name in place, or appends and sorts by name.
    QCoro::Task<void> upsertVenue(Venue venue);
    // Saves, then replaces every entry of that name; appends nothing.
    QCoro::Task<void> updateVenue(Venue venue);
    // Deletes every stored venue of the name, then every entry of it.
    QCoro::Task<void> deleteVenue(QString name);

private:
    VenueStorageService& m_storage;
};

// Loads once a library folder is set (after the current work) and again whenever another one is.
extern const NotifierProvider<VenueListNotifier> venueListProvider;

// True once a load of the venue list has completed (the shell's first-run prompt waits for it).
extern const StateProvider<bool> venueListLoadedProvider;

extern const StateProvider<QString> venueSearchQueryProvider;
extern const StateProvider<std::optional<VenueType>> venueTypeFilterProvider;
extern const StateProvider<std::optional<QString>> venueRegionFilterProvider;
extern const StateProvider<std::optional<QString>> venueSpeciesFilterProvider;
extern const StateProvider<bool> venueWithCatchesFilterProvider;
extern const StateProvider<bool> venueShowHiddenProvider;

// Distinct species of all venues, UTF-16 code-unit order.
extern const Provider<QStringList> venueFishSpeciesProvider;
// Distinct regions of all venues (the empty region included when a venue has none), sorted.
extern const Provider<QStringList> venueRegionsProvider;
// Up to three venues with catches, latest catch first.
extern const Provider<VenueList> recentVenuesProvider;
// The venues My Venues shows, in display order.
extern const Provider<VenueList> filteredVenuesProvider;

namespace venue_search {
// Lower is better, -1 for no match.
int _fuzzyScore(const QString& text, const QString& query);
int _venueSearchScore(const Venue& venue, const QString& query);
} // namespace venue_search

} // namespace tarnwick
