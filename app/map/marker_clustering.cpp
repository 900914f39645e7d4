#include "map/marker_clustering.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tarnwick::map {

namespace {
constexpr double kPi = 3.14159265358979323846;

quint64 cellKey(qint64 cx, qint64 cy) { return (quint64(cx) << 32) ^ quint64(quint32(cy)); }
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
    // The grid as one list per cell threaded through `next`, in list order: one hash entry per
    // cell and no allocation per marker.
    std::vector<double> xs(n), ys(n);
    std::vector<qint64> cx(n), cy(n);
    std::vector<int> next(n, -1);
    QHash<quint64, int> head;
    head.reserve(qsizetype(std::min<size_t>(n, 1 << 20)));
    for (size_t k = n; k-- > 0;) {
        xs[k] = world0[k].x() * scale;
        ys[k] = world0[k].y() * scale;
        cx[k] = qint64(std::floor(xs[k] / cell));
        cy[k] = qint64(std::floor(ys[k] / cell));
        int& h = head[cellKey(cx[k], cy[k])];
        if (h != 0) next[k] = h - 1;
        h = int(k) + 1; // 0 marks an empty cell
    }

    std::vector<char> taken(n, 0);
    std::vector<MarkerCluster> out;
    out.reserve(n / 2 + 1);
    const double r2 = radiusPx * radiusPx;
    for (size_t i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        MarkerCluster c;
        c.members.push_back(int(i));
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto it = head.constFind(cellKey(cx[i] + dx, cy[i] + dy));
                if (it == head.constEnd()) continue;
                for (int j = it.value() - 1; j >= 0; j = next[size_t(j)]) {
                    if (taken[size_t(j)]) continue;
                    const double ddx = xs[size_t(j)] - xs[i], ddy = ys[size_t(j)] - ys[i];
                    if (ddx * ddx + ddy * ddy <= r2) {
                        taken[size_t(j)] = 1;
                        c.members.push_back(j);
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
            sx += xs[size_t(m)];
            sy += ys[size_t(m)];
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
