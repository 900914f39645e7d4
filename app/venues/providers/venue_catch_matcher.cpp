/*
 * Keeps three answers current across list changes: the venues fished last, the venues with
 * catches, and the cluster centres of catches no venue covers. update() either rebuilds everything
 * or removes and adds just the entries that differ. addEntry() matches a catch to venues through
 * the grids and queues it when uncovered; settleQueue() then decides in list order which queued
 * points are centres, and refreshResults() stores the outcome. m_entries owns the entries, while
 * the grids, sets and queue hold plain pointers that must not be followed once an entry is gone.
 */
#include "venues/providers/venue_catch_matcher.h"

#include "domain/geo_rules.h"
#include "venues/providers/venue_catches_provider.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// Keys leave room for this many insertions between two neighbours before the keys are laid anew.
constexpr qint64 kKeyStep = qint64(1) << 20;
constexpr double kVenueCellDegrees = 0.1;
// A cell is about 2.2 km high, so a search of 1.6 km to either side touches at most three rows.
// The venue cells of 0.1 degrees stand in the same relation to 10.6 km.
constexpr double kPointCellDegrees = 0.02;
// The largest true distance that still rounds to the rule's whole kilometres, with a margin.
constexpr double kCoverReachKm = 10.6;
constexpr double kBelongReachKm = 2.6;
// Goes with the limit of 1.0 in noCentreBefore(), as 10.6 goes with the 10.0 in coveredByVenue().
// Raising a limit without its reach would make the grid search miss positions the rule accepts.
constexpr double kClusterReachKm = 1.6;
// A boundary box over more cells than this is checked for every catch instead.
constexpr qint64 kMaxBoundaryCells = 4096;

// Positions must pass this before they are put in a grid or looked up there: NaN or infinity has
// no cell number, and converting it to an integer is undefined.
bool measurable(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0 &&
           std::abs(longitude) <= 180.0;
}

bool hasBoundary(const Venue& venue) { return venue.boundaryPoints && venue.boundaryPoints->size() >= 3; }

// distanceKm(a, b) <= km: by the plane estimate where it settles the whole number, else by the
// rule itself (also for positions it cannot measure, where the rule has its own fallback).
bool atMostKm(const GeoPoint& a, const GeoPoint& b, double km) {
    if (measurable(a.latitude, a.longitude) && measurable(b.latitude, b.longitude)) return withinWholeKm(a, b, km);
    return distanceKm(a, b) <= km;
}

// The box that holds every position within reachKm of the point; false when the longitudes wrap
// (near the date line or a pole), where the whole grid must be walked.
bool boxAround(const GeoPoint& p, double reachKm, double& south, double& west, double& north, double& east) {
    // A geodesic is never shorter than the meridian arc between the two latitudes (at least
    // 110.5 km per degree), nor than the chord across the axis.
    const double latMargin = reachKm / 110.5;
    // Circles of latitude shrink towards the poles, so the longitude margin is worked out at the
    // end of the box nearer to one, where a kilometre spans the most degrees.
    const double maxLat = std::min(90.0, std::abs(p.latitude) + latMargin);
    const double axisKm = 6378.137 * std::cos(maxLat * M_PI / 180.0);
    // Keeps the quotient below two thirds, well inside the range of asin(); closer to the axis a
    // box would span too many longitudes to be of use.
    if (axisKm <= reachKm * 1.5) return false;
    // The factor 1.5 is slack. For 10.6 km at latitude 60 the axis distance is about 3180 km, the
    // angle 0.19 degrees and the margin 0.29.
    const double lonMargin = std::asin(reachKm / axisKm) * 180.0 / M_PI * 1.5;
    south = p.latitude - latMargin;
    north = p.latitude + latMargin;
    west = p.longitude - lonMargin;
    east = p.longitude + lonMargin;
    return west >= -180.0 && east <= 180.0;
}

GeoPoint positionOf(const Catch& c) { return GeoPoint{c.latitude, c.longitude}; }
GeoPoint centreOf(const Venue& v) { return GeoPoint{v.latitude, v.longitude}; }

} // namespace

// What the matcher remembers of one catch, so that removal can undo exactly what adding did. A
// covered entry takes no part in the clustering, and its centre flag stays false.
struct VenueCatchMatcher::Entry {
    CatchPtr record;
    // Stands for the list position in all comparisons; unlike an index it does not shift when
    // entries are inserted before it.
    qint64 key = 0;
    qint64 date = 0;
    bool measurable = false;
    bool covered = false;
    bool centre = false;
    // Indexes into m_venues, valid because a new venue list rebuilds every entry.
    QList<int> venues; // the venues it belongs to
};

// Items by the grid cell of a position.
template <class T>
struct VenueCatchMatcher::Grid {
    explicit Grid(double size) : cellDegrees(size) {}

    // Floor rather than truncation: with 0.1 degree cells, -0.05 falls in cell -1 and 0.05 in cell
    // 0, where truncation would put both in cell 0.
    qint64 cellOf(double degrees) const { return qint64(std::floor(degrees / cellDegrees)); }
    // The mask keeps a negative column out of the row's half: column -1 becomes 0xffffffff instead
    // of flipping the upper bits.
    static qint64 keyOf(qint64 row, qint64 column) { return (row << 32) ^ (column & 0xffffffffLL); }
    qint64 keyAt(double latitude, double longitude) const { return keyOf(cellOf(latitude), cellOf(longitude)); }

    void insert(double latitude, double longitude, T item) { cells[keyAt(latitude, longitude)].push_back(item); }
    void insertAt(qint64 key, T item) { cells[key].push_back(item); }
    void remove(double latitude, double longitude, T item) {
        const auto it = cells.find(keyAt(latitude, longitude));
        if (it == cells.end()) return;
        auto& items = it.value();
        const auto at = std::find(items.begin(), items.end(), item);
        // The last item fills the hole, which spares shifting the rest but means that the order
        // within a cell carries no meaning.
        if (at != items.end()) {
            *at = items.back();
            items.pop_back();
        }
        // Empty cells are dropped because visitNear() weighs its box against the number of
        // occupied cells.
        if (items.empty()) cells.erase(it);
    }
    template <class F>
    void visitCell(double latitude, double longitude, F&& visit) const {
        const auto it = cells.constFind(keyAt(latitude, longitude));
        if (it == cells.cend()) return;
        for (const T& item : it.value()) visit(item);
    }
    template <class F>
    void visitAll(F&& visit) const {
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            for (const T& item : it.value()) visit(item);
        }
    }
    // Every item that may lie within reachKm of the point (a superset).
    template <class F>
    void visitNear(const GeoPoint& p, double reachKm, F&& visit) const {
        double south, west, north, east;
        // Callers pass measurable points only. The four bounds may be unset when this is false, so
        // they are not read then.
        if (!boxAround(p, reachKm, south, west, north, east)) return visitAll(visit);
        const qint64 rows = cellOf(north) - cellOf(south) + 1;
        const qint64 columns = cellOf(east) - cellOf(west) + 1;
        // When the box has more cells than are occupied, walking the occupied ones is less work
        // and still gives a superset.
        if (rows * columns > qint64(cells.size())) return visitAll(visit);
        for (qint64 r = cellOf(south); r <= cellOf(north); ++r) {
            for (qint64 c = cellOf(west); c <= cellOf(east); ++c) {
                const auto it = cells.constFind(keyOf(r, c));
                if (it == cells.cend()) continue;
                for (const T& item : it.value()) visit(item);
            }
        }
    }

    double cellDegrees;
    QHash<qint64, std::vector<T>> cells;
};

// The empty venue list made here is an object no caller holds, so the first update() always sees a
// different one and rebuilds.
VenueCatchMatcher::VenueCatchMatcher()
    : m_venues(std::make_shared<const QList<VenuePtr>>()),
      m_catches(std::make_shared<const QList<CatchPtr>>()),
      m_venueCentres(std::make_unique<Grid<int>>(kVenueCellDegrees)),
      m_venueBoundaries(std::make_unique<Grid<int>>(kVenueCellDegrees)),
      m_points(std::make_unique<Grid<Entry*>>(kPointCellDegrees)),
      m_centres(std::make_unique<Grid<Entry*>>(kPointCellDegrees)),
      m_recent(std::make_shared<const QList<VenuePtr>>()) {}

// Defined here, where Entry and Grid are complete types, as the unique_ptr members need for
// deletion.
VenueCatchMatcher::~VenueCatchMatcher() = default;

void VenueCatchMatcher::update(const VenueList& venues, const CatchList& catches) {
    const VenueList nextVenues = venues ? venues : std::make_shared<const QList<VenuePtr>>();
    const CatchList nextCatches = catches ? catches : std::make_shared<const QList<CatchPtr>>();
    // Compares list objects, not contents. Entries store venue indexes and coverage, so nothing of
    // them can be kept under another venue list.
    if (nextVenues != m_venues) {
        m_venues = nextVenues;
        m_catches = nextCatches;
        rebuild();
        return;
    }
    if (nextCatches == m_catches) return;

    // The part that differs: what lies between the common start and the common end.
    const QList<CatchPtr>& before = *m_catches;
    const QList<CatchPtr>& after = *nextCatches;
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before.at(start) == after.at(start)) ++start;
    qsizetype tail = 0;
    // The tail may not reach into the common start, or a repeated record would be counted twice.
    // From A B C D to A X B C D the start is 1 and the tail 3, so nothing is removed and one entry
    // is added.
    while (tail < before.size() - start && tail < after.size() - start &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const qsizetype removed = before.size() - start - tail;
    const qsizetype added = after.size() - start - tail;
    // A list mostly new (a reload) is cheaper to start over.
    if (removed + added > before.size() / 2 + 64) {
        // For 100 old entries the limit is 50 + 64 = 114 changes; the fixed 64 lets short lists be
        // updated in steps too.
        m_catches = nextCatches;
        rebuild();
        return;
    }

    // Keys for the new entries: the old ones where as many come as go, else spread in the gap.
    std::vector<qint64> keys;
    keys.reserve(size_t(added));
    if (removed == added) {
        // The replaced entries leave the indexes before the new ones enter, so no key is held
        // twice at once.
        for (qsizetype i = 0; i < added; ++i) keys.push_back(m_entries[size_t(start + i)]->key);
    } else {
        const qint64 low = start > 0 ? m_entries[size_t(start - 1)]->key : 0;
        // At the end of the list there is no upper neighbour, so the new keys go on in full steps.
        const qint64 high = tail > 0 ? m_entries[size_t(before.size() - tail)]->key : low + (added + 1) * kKeyStep;
        const qint64 step = (high - low) / (added + 1);
        // Between keys 1048576 and 2097152 one new entry gets 1572864. Each further insertion
        // right after the same entry halves the gap, so the 21st finds no whole number left and
        // all keys are laid anew.
        if (step < 1) {
            m_catches = nextCatches;
            rebuild();
            return;
        }
        for (qsizetype i = 0; i < added; ++i) keys.push_back(low + (i + 1) * step);
    }

    // Must come before the erase below, which destroys the entries the grids, sets and queue still
    // point to.
    for (qsizetype i = 0; i < removed; ++i) removeEntry(m_entries[size_t(start + i)].get());
    m_entries.erase(m_entries.begin() + start, m_entries.begin() + start + removed);
    std::vector<std::unique_ptr<Entry>> fresh;
    fresh.reserve(size_t(added));
    for (qsizetype i = 0; i < added; ++i) {
        auto entry = std::make_unique<Entry>();
        entry->record = after.at(start + i);
        entry->key = keys[size_t(i)];
        addEntry(entry.get());
        fresh.push_back(std::move(entry));
    }
    m_entries.insert(m_entries.begin() + start, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
    // This may free the old list, so "before" must not be used from here on.
    m_catches = nextCatches;
    settleQueue();
    refreshResults();
}

void VenueCatchMatcher::rebuild() {
    m_entries.clear();
    m_venueCentres->cells.clear();
    m_venueBoundaries->cells.clear();
    m_oddVenues.clear();
    m_points->cells.clear();
    m_centres->cells.clear();
    m_oddPoints.clear();
    m_centresInOrder.clear();
    m_queue.clear();
    m_byLatest.clear();
    m_dates.assign(size_t(m_venues->size()), {});

    for (qsizetype i = 0; i < m_venues->size(); ++i) {
        const Venue& v = *m_venues->at(i);
        bool odd = false;
        if (measurable(v.latitude, v.longitude)) {
            m_venueCentres->insert(v.latitude, v.longitude, int(i));
        } else {
            odd = true;
        }
        if (hasBoundary(v) && !odd) {
            double south = 90.0, north = -90.0, west = 180.0, east = -180.0;
            bool finite = true;
            for (const GeoPoint& p : *v.boundaryPoints) {
                // Tracked apart from the bounds, because std::min and std::max as called here keep
                // the old bound when the new value is NaN.
                finite = finite && std::isfinite(p.latitude) && std::isfinite(p.longitude);
                south = std::min(south, p.latitude);
                north = std::max(north, p.latitude);
                west = std::min(west, p.longitude);
                east = std::max(east, p.longitude);
            }
            const Grid<int>& g = *m_venueBoundaries;
            // The limits are tested before any cell is computed: at 1e6 degrees a side has at most
            // about 2e7 cells, so the product of both still fits in 64 bits.
            const bool small = finite && std::abs(south) < 1e6 && std::abs(north) < 1e6 && std::abs(west) < 1e6 &&
                               std::abs(east) < 1e6 &&
                               (g.cellOf(north) - g.cellOf(south) + 1) * (g.cellOf(east) - g.cellOf(west) + 1) <=
                                   kMaxBoundaryCells;
            if (small) {
                // The venue is entered in every cell its box touches, so a catch has to look only
                // into its own cell.
                for (qint64 r = g.cellOf(south); r <= g.cellOf(north); ++r) {
                    for (qint64 c = g.cellOf(west); c <= g.cellOf(east); ++c) m_venueBoundaries->insertAt(Grid<int>::keyOf(r, c), int(i));
                }
            } else {
                odd = true;
            }
        }
        // Such a venue is tested against every catch. One with a measurable centre but an
        // oversized boundary is in m_venueCentres as well.
        if (odd) m_oddVenues.push_back(int(i));
    }

    m_entries.reserve(size_t(m_catches->size()));
    for (qsizetype i = 0; i < m_catches->size(); ++i) {
        auto entry = std::make_unique<Entry>();
        entry->record = m_catches->at(i);
        entry->key = (i + 1) * kKeyStep;
        addEntry(entry.get());
        m_entries.push_back(std::move(entry));
    }
    // In list order every earlier centre is already known: one pass settles them all.
    m_queue.clear();
    // Walking the entries directly replaces the queue that addEntry() has filled, and no later
    // neighbours need queueing since they are still to come.
    for (const auto& entry : m_entries) {
        if (!entry->covered && noCentreBefore(*entry)) setCentre(entry.get(), true);
    }
    m_placesDirty = true;
    refreshResults();
}

// Decides whether a catch stays out of the clustering: inside a boundary, or at most 10 whole km
// from a centre. The grids only narrow down the candidates; the exact rules decide.
bool VenueCatchMatcher::coveredByVenue(const Catch& record) const {
    const GeoPoint at = positionOf(record);
    const auto covers = [&](int i) {
        const Venue& v = *m_venues->at(i);
        if (hasBoundary(v) && isPointInPolygon(*v.boundaryPoints, record.latitude, record.longitude)) return true;
        return atMostKm(at, centreOf(v), 10.0);
    };
    if (!measurable(record.latitude, record.longitude)) {
        for (qsizetype i = 0; i < m_venues->size(); ++i) {
            if (covers(int(i))) return true;
        }
        return false;
    }
    for (const int i : m_oddVenues) {
        if (covers(i)) return true;
    }
    // The visitors cannot stop a walk early, so a hit makes the remaining calls skip the costly
    // test.
    bool found = false;
    m_venueBoundaries->visitCell(record.latitude, record.longitude, [&](int i) {
        found = found || isPointInPolygon(*m_venues->at(i)->boundaryPoints, record.latitude, record.longitude);
    });
    if (found) return true;
    m_venueCentres->visitNear(at, kCoverReachKm, [&](int i) {
        found = found || atMostKm(at, centreOf(*m_venues->at(i)), 10.0);
    });
    return found;
}

QList<int> VenueCatchMatcher::venuesOf(const Catch& record) const {
    QList<int> found;
    const auto consider = [&](int i) {
        // A venue can turn up through its boundary, its centre and the odd list; checking first
        // keeps it single and spares running the rule again.
        if (!found.contains(i) && catchBelongsToVenue(*m_venues->at(i), record)) found.append(i);
    };
    if (!measurable(record.latitude, record.longitude)) {
        for (qsizetype i = 0; i < m_venues->size(); ++i) consider(int(i));
        return found;
    }
    for (const int i : m_oddVenues) consider(i);
    m_venueBoundaries->visitCell(record.latitude, record.longitude, consider);
    m_venueCentres->visitNear(positionOf(record), kBelongReachKm, consider);
    return found;
}

// Adds or takes away one catch date of a venue and moves the venue in m_byLatest only if its
// latest date changed. With dates 5 and 9, adding 7 changes nothing there; removing 9 then
// replaces the pair (9, venue) by (7, venue).
void VenueCatchMatcher::noteDate(int venue, qint64 date, bool add) {
    auto& dates = m_dates[size_t(venue)];
    const bool had = !dates.empty();
    const qint64 latestBefore = had ? *dates.rbegin() : 0;
    if (add) {
        dates.insert(date);
    } else if (const auto it = dates.find(date); it != dates.end()) {
        // Erasing by iterator removes a single copy; erasing by value would also drop other
        // catches with the same date.
        dates.erase(it);
    }
    const bool has = !dates.empty();
    const qint64 latestAfter = has ? *dates.rbegin() : 0;
    // Both tests are needed: 0 stands for "no dates" but is also the valid date of the epoch.
    if (had == has && latestBefore == latestAfter) return;
    if (had) m_byLatest.erase({latestBefore, venue});
    if (has) m_byLatest.insert({latestAfter, venue});
}

void VenueCatchMatcher::addEntry(Entry* entry) {
    const Catch& record = *entry->record;
    entry->date = record.date.microsecondsSinceEpoch();
    entry->measurable = measurable(record.latitude, record.longitude);
    entry->venues = venuesOf(record);
    for (const int v : std::as_const(entry->venues)) noteDate(v, entry->date, true);
    entry->covered = coveredByVenue(record);
    entry->centre = false;
    if (entry->covered) return;
    if (entry->measurable) {
        m_points->insert(record.latitude, record.longitude, entry);
    } else {
        m_oddPoints.insert({entry->key, entry});
    }
    // Only queued here, since whether it is a centre depends on earlier points that may not be
    // settled yet.
    m_queue.insert({entry->key, entry});
}

void VenueCatchMatcher::removeEntry(Entry* entry) {
    for (const int v : std::as_const(entry->venues)) noteDate(v, entry->date, false);
    // Covered entries are in no point index and never queued, so undoing their dates is enough.
    if (entry->covered) return;
    const Catch& record = *entry->record;
    if (entry->measurable) {
        m_points->remove(record.latitude, record.longitude, entry);
    } else {
        m_oddPoints.erase({entry->key, entry});
    }
    // Removing an earlier entry of the same update may have queued this one; left there,
    // settleQueue() would follow a pointer to a destroyed entry.
    m_queue.erase({entry->key, entry});
    if (entry->centre) {
        setCentre(entry, false);
        // Points this centre had absorbed may now be centres themselves.
        queueLaterNeighbours(*entry);
    }
}

// The clustering rule for one point: no centre earlier in the list within 2 whole km.
bool VenueCatchMatcher::noCentreBefore(const Entry& entry) const {
    const GeoPoint at = positionOf(*entry.record);
    const auto absorbs = [&](const Entry* centre) {
        return centre->key < entry.key && atMostKm(positionOf(*centre->record), at, 1.0);
    };
    if (!entry.measurable) {
        // The map is ordered by key, so the walk can end at the first centre that is not earlier
        // in the list.
        for (const auto& [key, centre] : m_centresInOrder) {
            if (key >= entry.key) break;
            if (absorbs(centre)) return false;
        }
        return true;
    }
    // Centres without a measurable position are not in the m_centres grid and have to be tested
    // one by one.
    for (const auto& [key, point] : m_oddPoints) {
        if (key >= entry.key) break;
        if (point->centre && absorbs(point)) return false;
    }
    bool near = false;
    m_centres->visitNear(at, kClusterReachKm, [&](const Entry* centre) { near = near || absorbs(centre); });
    return !near;
}

// The one place that changes the flag, so that it, the grid and the ordered map always agree.
void VenueCatchMatcher::setCentre(Entry* entry, bool centre) {
    entry->centre = centre;
    const Catch& record = *entry->record;
    if (centre) {
        if (entry->measurable) m_centres->insert(record.latitude, record.longitude, entry);
        m_centresInOrder.emplace(entry->key, entry);
    } else {
        if (entry->measurable) m_centres->remove(record.latitude, record.longitude, entry);
        m_centresInOrder.erase(entry->key);
    }
    m_placesDirty = true;
}

// A point that became or stopped being a centre may change the answer of the later points near
// it, and those of the points without a measurable position.
void VenueCatchMatcher::queueLaterNeighbours(const Entry& entry) {
    const auto queue = [&](Entry* later) {
        if (later->key > entry.key) m_queue.insert({later->key, later});
    };
    // A null pointer sorts before real ones, so the search can start at the entry itself; the key
    // test in queue() leaves it out.
    for (auto it = m_oddPoints.upper_bound({entry.key, nullptr}); it != m_oddPoints.end(); ++it) queue(it->second);
    if (entry.measurable) {
        m_points->visitNear(positionOf(*entry.record), kClusterReachKm, queue);
    } else {
        // Without a measurable position there is no neighbourhood to search, so every later point
        // is asked again.
        m_points->visitAll(queue);
    }
}

void VenueCatchMatcher::settleQueue() {
    // In list order: when a point is settled, every earlier one already is.
    while (!m_queue.empty()) {
        // Take points A, B and C in a line, each 1 km from the next. A is a centre, absorbs B, and
        // C at 2 km is a centre too. When A goes, B is queued and becomes a centre, which queues
        // C, and C is then absorbed by B.
        Entry* entry = m_queue.begin()->second;
        m_queue.erase(m_queue.begin());
        const bool centre = noCentreBefore(*entry);
        // An unchanged answer cannot affect later points. As only larger keys are ever queued, the
        // loop comes to an end.
        if (centre == entry->centre) continue;
        setCentre(entry, centre);
        queueLaterNeighbours(*entry);
    }
}

void VenueCatchMatcher::refreshResults() {
    QList<VenuePtr> recent;
    for (auto it = m_byLatest.cbegin(); it != m_byLatest.cend() && recent.size() < 3; ++it)
        recent.append(m_venues->at(it->second));
    // The old list object is kept when the content is equal, so holders comparing pointers see no
    // change.
    if (recent != *m_recent) m_recent = std::make_shared<const QList<VenuePtr>>(std::move(recent));
    if (m_placesDirty) {
        QList<GeoPoint> places;
        places.reserve(qsizetype(m_centresInOrder.size()));
        // Walks the map by key, which gives the places in catch-list order whatever order the
        // centres were found in.
        for (const auto& [key, centre] : m_centresInOrder) places.append(positionOf(*centre->record));
        m_places = std::move(places);
        m_placesDirty = false;
    }
}

QBitArray VenueCatchMatcher::venuesWithCatches() const {
    QBitArray has(qsizetype(m_dates.size()));
    for (size_t i = 0; i < m_dates.size(); ++i) {
        if (!m_dates[i].empty()) has.setBit(qsizetype(i));
    }
    return has;
}

namespace {
// One matcher per container, kept for its whole life.
class MatcherHolder : public Notifier<int> {
public:
    // The state stays 0; the holder serves only to keep the matcher alive between runs of the
    // provider below.
    explicit MatcherHolder(Ref& ref) : Notifier(ref, 0) {}
    VenueCatchMatcher matcher;
};
const NotifierProvider<MatcherHolder> matcherHolderProvider;
} // namespace

const Provider<VenueCatchMatch> venueCatchMatchProvider{[](Ref& ref) {
    VenueCatchMatcher& matcher = ref.notifier(matcherHolderProvider).matcher;
    // Watching both lists runs this again when either changes. The matcher is updated in place, so
    // every value returned points to the same object and shows its newest answers.
    matcher.update(ref.watch(venueListProvider), ref.watch(catchProvider));
    return VenueCatchMatch{&matcher};
}};

} // namespace tarnwick
