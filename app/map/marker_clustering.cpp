#include "map/marker_clustering.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tarnwick::map {

namespace {
constexpr double kPi = 3.14159265358979323846;

quint64 cellKey(qint64 cx, qint64 cy) { return (quint64(cx) << 32) ^ quint64(quint32(cy)); }
} // namespace

std::vector<MarkerCluster> clusterMarkers(const std::vector<LatLng>& markers, int zoom, double radiusPx) {
    const size_t n = markers.size();
    std::vector<QPointF> px(n);
    for (size_t i = 0; i < n; ++i) px[i] = project(markers[i], zoom);

    const double cell = std::max(1.0, radiusPx);
    // Cell -> markers in it, in list order.
    QHash<quint64, std::vector<int>> grid;
    grid.reserve(qsizetype(n));
    std::vector<std::pair<qint64, qint64>> cellOf(n);
    for (size_t i = 0; i < n; ++i) {
        const qint64 cx = qint64(std::floor(px[i].x() / cell)), cy = qint64(std::floor(px[i].y() / cell));
        cellOf[i] = {cx, cy};
        grid[cellKey(cx, cy)].push_back(int(i));
    }

    std::vector<char> taken(n, 0);
    std::vector<MarkerCluster> out;
    const double r2 = radiusPx * radiusPx;
    for (size_t i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        MarkerCluster c;
        c.members.push_back(int(i));
        const auto [cx, cy] = cellOf[i];
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                auto it = grid.find(cellKey(cx + dx, cy + dy));
                if (it == grid.end()) continue;
                for (int j : *it) {
                    if (taken[size_t(j)]) continue;
                    const double ddx = px[size_t(j)].x() - px[i].x(), ddy = px[size_t(j)].y() - px[i].y();
                    if (ddx * ddx + ddy * ddy <= r2) {
                        taken[size_t(j)] = 1;
                        c.members.push_back(j);
                    }
                }
            }
        }
        std::sort(c.members.begin(), c.members.end());
        QPointF sum;
        std::vector<LatLng> pts;
        pts.reserve(c.members.size());
        for (int m : c.members) {
            sum += px[size_t(m)];
            pts.push_back(markers[size_t(m)]);
        }
        c.center = c.members.size() == 1 ? markers[i] : unproject(sum / double(c.members.size()), zoom);
        c.bounds = LatLngBounds::of(pts);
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
