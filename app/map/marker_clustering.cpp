#include "map/marker_clustering.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::map {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The occupied cells of the grid, numbered densely: open addressing on the packed cell
// coordinates, key and number side by side so a probe reads one place.
class CellTable {
public:
    explicit CellTable(size_t n) {
        size_t size = 16;
        int bits = 4;
        while (size < n * 2) {
            size <<= 1;
            ++bits;
        }
        m_mask = size - 1;
        m_shift = 64 - bits;
        m_slots.assign(size, Slot{0, -1});
        m_bitShift = 64 - (bits + 3); // eight bits per slot
        m_bits.assign((size * 8) / 64, 0);
    }
    // The number of the cell, a new one (`count()` before the call) when it was not there.
    int insert(qint64 cx, qint64 cy) {
        const quint64 key = pack(cx, cy);
        for (size_t i = slot(key);; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.id < 0) {
                const size_t bit = bitOf(key);
                m_bits[bit >> 6] |= quint64(1) << (bit & 63);
                s = Slot{key, m_count};
                return m_count++;
            }
            if (s.key == key) return s.id;
        }
    }
    int find(qint64 cx, qint64 cy) const {
        const quint64 key = pack(cx, cy);
        for (size_t i = slot(key);; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.id < 0) return -1;
            if (s.key == key) return s.id;
        }
    }
    int count() const { return m_count; }
    // A cheap first answer for a neighbour cell: false means certainly empty. The table is too
    // big to stay in the cache and most neighbours of a lone marker are empty, so this bitmap
    // (a few bits per marker) spares most of the probes.
    bool mayHold(qint64 cx, qint64 cy) const {
        const size_t bit = bitOf(pack(cx, cy));
        return (m_bits[bit >> 6] >> (bit & 63)) & 1u;
    }

private:
    struct Slot {
        quint64 key;
        int id;
    };
    static quint64 pack(qint64 cx, qint64 cy) { return (quint64(cx) << 32) ^ quint64(quint32(cy)); }
    // Fibonacci hashing: the top bits of the product mix both coordinates.
    size_t slot(quint64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

    size_t bitOf(quint64 key) const { return size_t(((key ^ (key >> 29)) * 0xBF58476D1CE4E5B9ull) >> m_bitShift); }

    size_t m_mask = 0;
    int m_shift = 60;
    int m_bitShift = 57;
    std::vector<quint64> m_bits;
    std::vector<Slot> m_slots;
    int m_count = 0;
};
} // namespace

std::vector<QPointF> worldPixelsAtZoom0(const std::vector<LatLng>& markers) {
    std::vector<QPointF> out;
    out.reserve(markers.size());
    for (const LatLng& p : markers) out.push_back(project(p, 0));
    return out;
}

std::vector<MarkerCluster> clusterMarkers(const std::vector<LatLng>& markers, int zoom, double radiusPx) {
    return clusterMarkers(markers, worldPixelsAtZoom0(markers), zoom, radiusPx);
}

std::vector<MarkerCluster> clusterMarkers(const std::vector<LatLng>& markers, const std::vector<QPointF>& world0,
                                          int zoom, double radiusPx) {
    const size_t n = markers.size();
    const double scale = std::exp2(zoom);
    const double cell = std::max(1.0, radiusPx);
    auto cellX = [&](const QPointF& p) { return qint64(std::floor(p.x() / cell)); };
    auto cellY = [&](const QPointF& p) { return qint64(std::floor(p.y() / cell)); };

    // The grid with each cell's markers stored together, in list order, positions beside their
    // indices: the search below walks cells, so their contents should be one read apart.
    std::vector<QPointF> at(n);
    std::vector<int> cellOf(n);
    CellTable cells(n);
    for (size_t k = 0; k < n; ++k) {
        at[k] = world0[k] * scale;
        cellOf[k] = cells.insert(cellX(at[k]), cellY(at[k]));
    }
    const size_t cellCount = size_t(cells.count());
    std::vector<int> start(cellCount + 1, 0);
    for (size_t k = 0; k < n; ++k) ++start[size_t(cellOf[k]) + 1];
    for (size_t c = 0; c < cellCount; ++c) start[c + 1] += start[c];
    std::vector<int> left(cellCount); // markers of the cell not yet taken
    for (size_t c = 0; c < cellCount; ++c) left[c] = start[c + 1] - start[c];
    struct Entry {
        QPointF at;
        int index;
    };
    std::vector<Entry> entries(n);
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t k = 0; k < n; ++k) entries[size_t(fill[size_t(cellOf[k])]++)] = Entry{at[k], int(k)};
    }

    std::vector<char> taken(n, 0);
    std::vector<MarkerCluster> out;
    out.reserve(n / 2 + 1);
    const double r2 = radiusPx * radiusPx;
    for (size_t i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        --left[size_t(cellOf[i])];
        MarkerCluster c;
        c.members.push_back(int(i));
        const QPointF here = at[i];
        const qint64 hx = cellX(here), hy = cellY(here);
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                // The marker's own cell is known; of the others, most are empty.
                const bool own = dx == 0 && dy == 0;
                if (!own && !cells.mayHold(hx + dx, hy + dy)) continue;
                const int id = own ? cellOf[i] : cells.find(hx + dx, hy + dy);
                if (id < 0 || left[size_t(id)] == 0) continue;
                for (int e = start[size_t(id)], end = start[size_t(id) + 1]; e < end; ++e) {
                    const Entry& en = entries[size_t(e)];
                    if (taken[size_t(en.index)]) continue;
                    const double ddx = en.at.x() - here.x(), ddy = en.at.y() - here.y();
                    if (ddx * ddx + ddy * ddy <= r2) {
                        taken[size_t(en.index)] = 1;
                        --left[size_t(id)];
                        c.members.push_back(en.index);
                    }
                }
            }
        }
        if (c.members.size() == 1) {
            c.center = markers[i];
            c.bounds = {markers[i].latitude, markers[i].longitude, markers[i].latitude, markers[i].longitude};
            out.push_back(std::move(c));
            continue;
        }
        std::sort(c.members.begin(), c.members.end());
        double sx = 0, sy = 0;
        LatLngBounds b{markers[i].latitude, markers[i].longitude, markers[i].latitude, markers[i].longitude};
        for (int m : c.members) {
            sx += at[size_t(m)].x();
            sy += at[size_t(m)].y();
            const LatLng& p = markers[size_t(m)];
            b.south = std::min(b.south, p.latitude);
            b.north = std::max(b.north, p.latitude);
            b.west = std::min(b.west, p.longitude);
            b.east = std::max(b.east, p.longitude);
        }
        const double count = double(c.members.size());
        c.center = unproject(QPointF(sx / count, sy / count), zoom);
        c.bounds = b;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<LatLng> convexHull(const std::vector<LatLng>& points) {
    std::vector<LatLng> p = points;
    // x = longitude, y = latitude; the hull is the same in the projection (monotone in both).
    std::sort(p.begin(), p.end(), [](const LatLng& a, const LatLng& b) {
        return a.longitude < b.longitude || (a.longitude == b.longitude && a.latitude < b.latitude);
    });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](const LatLng& o, const LatLng& a, const LatLng& b) {
        return (a.longitude - o.longitude) * (b.latitude - o.latitude) -
               (a.latitude - o.latitude) * (b.longitude - o.longitude);
    };
    std::vector<LatLng> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

std::vector<QPointF> spreadOffsets(int count, double circleRadius, double spiralDistanceFactor) {
    std::vector<QPointF> out;
    if (count <= 0) return out;
    out.reserve(size_t(count));
    if (count <= 8) {
        // Starting at the top, clockwise.
        for (int i = 0; i < count; ++i) {
            const double a = -kPi / 2 + 2 * kPi * i / count;
            out.push_back({circleRadius * std::cos(a), circleRadius * std::sin(a)});
        }
        return out;
    }
    // An Archimedean spiral whose neighbours stay about one marker apart.
    const double footSeparation = 28.0 * spiralDistanceFactor;
    const double lengthFactor = 5.0 * spiralDistanceFactor;
    double leg = circleRadius * spiralDistanceFactor;
    double angle = 0;
    for (int i = 0; i < count; ++i) {
        angle += footSeparation / leg + i * 0.0005;
        out.push_back({leg * std::cos(angle), leg * std::sin(angle)});
        leg += 2 * kPi * lengthFactor / angle;
    }
    return out;
}

} // namespace tarnwick::map
