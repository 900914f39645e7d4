/*
 * Decides by position alone which catches were made at a venue, and shapes them for the venue
 * page. Each new catch list is put once into a grid of cells; a venue's box picks the cells to
 * look in, and an exact test on each candidate decides. The venue's catches then feed both the
 * filtered, sorted list and the species and method menus. The box must reach at least as far as
 * the exact test does, or catches that belong are silently missed.
 */
#include "venues/providers/venue_catches_provider.h"

#include "domain/geo_rules.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr double kCellDegrees = 0.05;
constexpr double kVenueCatchKm = 2.0;

bool hasBoundary(const Venue& venue) { return venue.boundaryPoints && venue.boundaryPoints->size() >= 3; }

bool usablePosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0;
}

// Row in the upper 32 bits, column in the lower. Without the mask a negative column such as -1
// would flip every bit of the row.
qint64 cellKey(qint64 row, qint64 column) { return (row << 32) ^ (column & 0xffffffffLL); }
// floor rather than a plain cast keeps the cells equally wide across zero: -0.01 falls in cell -1
// and 0.01 in cell 0, where truncation would put both in 0.
qint64 cellOf(double degrees) { return qint64(std::floor(degrees / kCellDegrees)); }

// The distance in km on the ellipsoid's local tangent plane (meridian and prime-vertical radii at
// the mean latitude): within a fraction of a per cent of the geodesic at these few kilometres.
double planeKm(const GeoPoint& a, const GeoPoint& b) {
    constexpr double kA = 6378.137, kE2 = 0.00669437999014;
    const double phi = (a.latitude + b.latitude) * 0.5 * M_PI / 180.0;
    const double s = std::sin(phi);
    const double w = 1.0 - kE2 * s * s;
    const double meridian = kA * (1.0 - kE2) / (w * std::sqrt(w));
    const double vertical = kA / std::sqrt(w);
    double dLng = b.longitude - a.longitude;
    // Takes the short way round the date line: from 179.9 to -179.9 the raw difference is -359.8,
    // which becomes 0.2.
    if (dLng > 180.0) dLng -= 360.0;
    if (dLng < -180.0) dLng += 360.0;
    const double north = meridian * (b.latitude - a.latitude) * M_PI / 180.0;
    const double east = vertical * std::cos(phi) * dLng * M_PI / 180.0;
    return std::hypot(north, east);
}

} // namespace

bool withinWholeKm(const GeoPoint& a, const GeoPoint& b, double km) {
    if (!usablePosition(a.latitude, a.longitude) || !usablePosition(b.latitude, b.longitude)) return false;
    // Clearly inside or outside the rounding edge (km + 0.5) by the plane: no geodesic needed.
    // Near the poles the plane is no guide; there the geodesic decides alone.
    if (std::abs(a.latitude) < 80.0 && std::abs(b.latitude) < 80.0) {
        const double plane = planeKm(a, b);
        // For km = 2 the edge is 2.5: an estimate under 2.45 is in, one over 2.55 is out, and only
        // the band between needs the geodesic. The 2 per cent margin outweighs the plane's error.
        const double edge = km + 0.5;
        if (plane < edge * 0.98) return true;
        if (plane > edge * 1.02) return false;
    }
    return distanceKm(a, b) <= km;
}

namespace {

QStringList sortedDistinctField(const QList<CatchPtr>& catches, std::optional<QString> Catch::*field) {
    QSet<QString> values;
    for (const CatchPtr& c : catches) {
        const auto& value = (*c).*field;
        if (value && !value->isEmpty()) values.insert(*value);
    }
    QStringList list(values.cbegin(), values.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

bool catchBelongsToVenue(const Venue& venue, const Catch& record) {
    // A catch outside the boundary can still belong through its distance from the centre; the
    // boundary only adds catches.
    if (hasBoundary(venue) && isPointInPolygon(*venue.boundaryPoints, record.latitude, record.longitude)) return true;
    return withinWholeKm(GeoPoint{venue.latitude, venue.longitude}, GeoPoint{record.latitude, record.longitude},
                         kVenueCatchKm);
}

CatchPositionIndex::CatchPositionIndex(CatchList catches) : m_catches(std::move(catches)) {
    for (qsizetype i = 0; i < m_catches->size(); ++i) {
        const Catch& c = *m_catches->at(i);
        // A catch without a usable position is neither inside a boundary nor near a centre.
        if (!usablePosition(c.latitude, c.longitude)) continue;
        m_cells[cellKey(cellOf(c.latitude), cellOf(c.longitude))].append(int(i));
    }
}

QList<int> CatchPositionIndex::candidates(double south, double west, double north, double east) const {
    QList<int> found;
    const qint64 rows = cellOf(north) - cellOf(south) + 1;
    const qint64 columns = cellOf(east) - cellOf(west) + 1;
    if (rows <= 0 || columns <= 0) return found;
    // This limits the lookups to the number of occupied cells. The walk ignores the box, so
    // callers must still test each candidate.
    if (rows * columns > qint64(m_cells.size())) {
        // A box wider than the occupied cells: walk the cells instead.
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) found.append(it.value());
    } else {
        for (qint64 r = cellOf(south); r <= cellOf(north); ++r) {
            for (qint64 col = cellOf(west); col <= cellOf(east); ++col) {
                const auto it = m_cells.constFind(cellKey(r, col));
                if (it != m_cells.cend()) found.append(it.value());
            }
        }
    }
    // Cells are visited in hash or grid order; sorting the positions brings back the order of the
    // catch list.
    std::sort(found.begin(), found.end());
    return found;
}

QList<CatchPtr> CatchPositionIndex::catchesOf(const Venue& venue) const {
    // The distance that sizes the box must be the one catchBelongsToVenue tests; a smaller box
    // would hide catches that belong.
    return catchesNear(venue, kVenueCatchKm, [&venue](const Catch& c) { return catchBelongsToVenue(venue, c); });
}

QList<CatchPtr> CatchPositionIndex::catchesNear(const Venue& venue, double km,
                                                const std::function<bool(const Catch&)>& belongs) const {
    QList<CatchPtr> result;
    if (m_catches->isEmpty()) return result;
    // The box that holds the boundary and every point within km + 0.5 of the centre (the largest
    // distance that still rounds to km). A geodesic is never shorter than the meridian arc between
    // the two latitudes (at least 110.5 km per degree), nor than the chord across the axis.
    double south = venue.latitude, north = venue.latitude, west = venue.longitude, east = venue.longitude;
    if (usablePosition(venue.latitude, venue.longitude)) {
        const double reach = km + 0.6;
        const double latMargin = reach / 110.5;
        const double maxLat = std::min(90.0, std::abs(venue.latitude) + latMargin);
        const double axisKm = 6378.137 * std::cos(maxLat * M_PI / 180.0);
        // At latitude 52 with km = 2, reach is 2.6 km, latMargin about 0.024 degrees and lonMargin
        // about 0.057, half as much again as the arcsine gives. Close to a pole the axis is too
        // near for the formula, and 360 pushes the box past the date line test below.
        const double lonMargin = axisKm > reach * 1.5 ? std::asin(reach / axisKm) * 180.0 / M_PI * 1.5 : 360.0;
        south -= latMargin;
        north += latMargin;
        west -= lonMargin;
        east += lonMargin;
    }
    // The box has to grow to the whole boundary, since a catch inside a large one can lie far from
    // the centre.
    if (hasBoundary(venue)) {
        for (const GeoPoint& p : *venue.boundaryPoints) {
            south = std::min(south, p.latitude);
            north = std::max(north, p.latitude);
            west = std::min(west, p.longitude);
            east = std::max(east, p.longitude);
        }
    }
    if (!std::isfinite(south) || !std::isfinite(north) || !std::isfinite(west) || !std::isfinite(east)) return result;
    // Near the date line the near side lies at the other end of the longitudes: walk every cell.
    if (west < -180.0 || east > 180.0) {
        // Some 40 million columns outnumber the occupied cells, which makes candidates choose its
        // walk.
        west = -1e6;
        east = 1e6;
    }
    for (const int i : candidates(south, west, north, east)) {
        const CatchPtr& c = m_catches->at(i);
        if (belongs(*c)) result.append(c);
    }
    return result;
}

const Provider<CatchPositionIndexPtr> catchPositionIndexProvider{[](Ref& ref) {
    return std::make_shared<const CatchPositionIndex>(ref.watch(catchProvider));
}};

const ProviderFamily<CatchList, VenuePtr> venueCatchesProvider{
    [](Ref& ref, const VenuePtr& venue) {
        return CatchList(std::make_shared<const QList<CatchPtr>>(ref.watch(catchPositionIndexProvider)->catchesOf(*venue)));
    },
    Lifetime::AutoDispose};

const StateProvider<std::optional<int>> venueMonthFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> venueCatchSpeciesFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> venueMethodFilterProvider{std::nullopt};
const StateProvider<VenueCatchSort> venueCatchSortProvider{VenueCatchSort::mostRecent};

const ProviderFamily<CatchList, VenuePtr> filteredVenueCatchesProvider{
    [](Ref& ref, const VenuePtr& venue) {
        const CatchList catches = ref.watch(venueCatchesProvider(venue));
        // Method goes first and species last; both are optional strings, so swapping them would
        // still compile.
        return CatchList(std::make_shared<const QList<CatchPtr>>(filterAndSortVenueCatches(
            *catches, ref.watch(venueMethodFilterProvider), ref.watch(venueMonthFilterProvider),
            ref.watch(venueCatchSortProvider), ref.watch(venueCatchSpeciesFilterProvider))));
    },
    Lifetime::AutoDispose};

const ProviderFamily<QStringList, VenuePtr> venueCatchSpeciesListProvider{
    [](Ref& ref, const VenuePtr& venue) {
        // Reads the unfiltered catches, so choosing a species does not shrink the menu it was
        // chosen from.
        return sortedDistinctField(*ref.watch(venueCatchesProvider(venue)), &Catch::species);
    },
    Lifetime::AutoDispose};

const ProviderFamily<QStringList, VenuePtr> venueCatchMethodsListProvider{
    [](Ref& ref, const VenuePtr& venue) {
        return sortedDistinctField(*ref.watch(venueCatchesProvider(venue)), &Catch::method);
    },
    Lifetime::AutoDispose};

QList<CatchPtr> filterAndSortVenueCatches(const QList<CatchPtr>& catches, std::optional<QString> method,
                                          std::optional<int> month, VenueCatchSort sort,
                                          std::optional<QString> species) {
    QList<CatchPtr> kept;
    for (const CatchPtr& c : catches) {
        // The month is taken in local time: a catch at 23:30 UTC on 31 May counts as June where
        // clocks are an hour ahead.
        if (month && c->date.toLocal().month() != *month) continue;
        // A catch without a species differs from any chosen one and drops out while the filter is
        // on; the method filter below works alike.
        if (species && c->species != species) continue;
        if (method && c->method != method) continue;
        kept.append(c);
    }
    if (sort == VenueCatchSort::heaviest) {
        // Unweighed catches go last: 900, none, 1500 becomes 1500, 900, none. Testing a first
        // makes two unweighed catches equal, as a valid sort order requires, and they keep their
        // list order.
        std::stable_sort(kept.begin(), kept.end(), [](const CatchPtr& a, const CatchPtr& b) {
            if (!a->weightGrams) return false;
            if (!b->weightGrams) return true;
            return *a->weightGrams > *b->weightGrams;
        });
    } else {
        std::stable_sort(kept.begin(), kept.end(),
                         [](const CatchPtr& a, const CatchPtr& b) { return a->date.isAfter(b->date); });
    }
    return kept;
}

} // namespace tarnwick
