#pragma once
// Which catches belong to which library venue and which lie near none, kept across catch lists.
//
// The venues screen shows two things that depend on every catch: the recently fished venues and
// the clustered places of catches no venue covers. Worked out afresh they cost a search around
// every venue and a clustering over every catch, on every single catch change (a sync adds its
// catches one at a time). The matcher keeps the answer and, for each new catch list, applies only
// the entries that differ from the list before; a new venue list starts it over. Its results are
// exactly those of the plain rules (recentVenuesProvider's, findNearbyVenues and clusterLocations).

#include "core/state/provider_container.h"
#include "models/catch.h"
#include "models/geo_point.h"
#include "providers/catch_provider.h"
#include "venues/providers/venue_list_provider.h"

#include <QBitArray>
#include <QHash>
#include <QList>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tarnwick {

class VenueCatchMatcher {
public:
    VenueCatchMatcher();
    ~VenueCatchMatcher();
    VenueCatchMatcher(const VenueCatchMatcher&) = delete;
    VenueCatchMatcher& operator=(const VenueCatchMatcher&) = delete;

    // Brings the answers up to these lists.
    void update(const VenueList& venues, const CatchList& catches);

    // Up to three venues with catches, the latest catch first (venue-list order among equal
    // dates). The same list object for as long as its content stays the same.
    const VenueList& recentVenues() const { return m_recent; }
    // Per position in the venue list: whether the venue has a catch (boundary or 2 km).
    QBitArray venuesWithCatches() const;
    // The cluster centres of the catches no venue covers (boundary or 10 km), in catch-list order.
    const QList<GeoPoint>& unmatchedPlaces() const { return m_places; }

    struct Entry;
    template <class T>
    struct Grid;

private:
    void rebuild();
    void addEntry(Entry* entry);
    void removeEntry(Entry* entry);
    bool coveredByVenue(const Catch& record) const;
    QList<int> venuesOf(const Catch& record) const;
    void noteDate(int venue, qint64 date, bool add);
    bool noCentreBefore(const Entry& entry) const;
    void setCentre(Entry* entry, bool centre);
    void queueLaterNeighbours(const Entry& entry);
    void settleQueue();
    void refreshResults();

    VenueList m_venues;
    CatchList m_catches;
    // One entry per catch-list position, in list order; keys grow along the list.
    std::vector<std::unique_ptr<Entry>> m_entries;

    // The venues by centre and by boundary box; venues without a measurable centre apart.
    std::unique_ptr<Grid<int>> m_venueCentres;
    std::unique_ptr<Grid<int>> m_venueBoundaries;
    std::vector<int> m_oddVenues;

    // Per venue: the dates of its catches, and the venues with catches by latest date.
    std::vector<std::multiset<qint64>> m_dates;
    struct ByLatest {
        bool operator()(const std::pair<qint64, int>& a, const std::pair<qint64, int>& b) const {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        }
    };
    std::set<std::pair<qint64, int>, ByLatest> m_byLatest;

    // The uncovered catches and the cluster centres among them; points without a measurable
    // position are kept apart (every distance to them is the rule's fallback).
    std::unique_ptr<Grid<Entry*>> m_points;
    std::unique_ptr<Grid<Entry*>> m_centres;
    std::set<std::pair<qint64, Entry*>> m_oddPoints;
    std::map<qint64, Entry*> m_centresInOrder;
    std::set<std::pair<qint64, Entry*>> m_queue;

    bool m_placesDirty = true;
    VenueList m_recent;
    QList<GeoPoint> m_places;
};

// The matcher of a container brought up to its current venue and catch lists: a new value on
// every change of either, from which the holders that need it take their answers.
struct VenueCatchMatch {
    const VenueCatchMatcher* matcher = nullptr; // lives as long as the container
};
extern const Provider<VenueCatchMatch> venueCatchMatchProvider;

} // namespace tarnwick
