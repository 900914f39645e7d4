/*
 * Converts between latitude/longitude, world pixels, tiles and screen positions by Web Mercator.
 * Everything rests on the pair project and unproject, whose world is a square that doubles in side
 * with each zoom level. The camera functions subtract the camera's centre in world pixels, rotate
 * the difference and add half the view; going back runs those steps in reverse. Nothing is kept
 * between calls except what a ScreenProjector copies from its camera, so one must be built anew
 * after the camera changes.
 */
#include "map/mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick::map {

namespace {
constexpr double kPi = 3.14159265358979323846;

// With y pointing down, a positive angle turns clockwise on screen: (1, 0) by 90 degrees gives (0,
// 1).
QPointF rotated(const QPointF& v, double degrees) {
    if (degrees == 0.0) return v;
    const double r = degrees * kPi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}
} // namespace

LatLngBounds LatLngBounds::of(const std::vector<LatLng>& points) {
    if (points.empty()) return {};
    // Seeded from the first point rather than zeros, which would pull (0, 0) into the box.
    // Longitudes compare as plain numbers, so 179 and -179 give a box 358 degrees wide.
    LatLngBounds b{points.front().latitude, points.front().longitude, points.front().latitude,
                   points.front().longitude};
    for (const LatLng& p : points) {
        b.south = std::min(b.south, p.latitude);
        b.north = std::max(b.north, p.latitude);
        b.west = std::min(b.west, p.longitude);
        b.east = std::max(b.east, p.longitude);
    }
    return b;
}

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

QPointF project(const LatLng& p, double zoom) {
    const double size = worldSize(zoom);
    // Only latitude is clamped; a longitude of 190 lands past the right edge, which lets a camera
    // leave the world.
    const double lat = std::clamp(p.latitude, -kMaxLatitude, kMaxLatitude) * kPi / 180.0;
    const double x = (p.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kPi) / 2.0 * size;
    return {x, y};
}

LatLng unproject(const QPointF& world, double zoom) {
    const double size = worldSize(zoom);
    const double lng = world.x() / size * 360.0 - 180.0;
    // n runs from pi at the northern edge through 0 at the equator to -pi at the southern one;
    // sinh and atan then invert the logarithm in project.
    const double n = kPi - 2.0 * kPi * world.y() / size;
    const double lat = 180.0 / kPi * std::atan(std::sinh(n));
    return {lat, lng};
}

TileId tileOf(const LatLng& p, int zoom) {
    const QPointF w = project(p, zoom);
    const int count = 1 << zoom;
    // Longitude 180 falls exactly on the right edge, giving column `count`; the clamp brings it
    // back to the last one.
    const int x = std::clamp(static_cast<int>(std::floor(w.x() / kTileSize)), 0, count - 1);
    const int y = std::clamp(static_cast<int>(std::floor(w.y() / kTileSize)), 0, count - 1);
    return {zoom, x, y};
}

int tileZoomFor(double mapZoom, int minNative, int maxNative) {
    // NaN fails the comparison and so gets minNative, as minus infinity does.
    if (!std::isfinite(mapZoom)) return mapZoom > 0 ? maxNative : minNative;
    const double r = std::round(mapZoom);
    return static_cast<int>(std::clamp(r, double(minNative), double(maxNative)));
}

QString tileUrl(const QString& urlTemplate, const TileId& tile) {
    QString url = urlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(tile.z));
    url.replace(QLatin1String("{x}"), QString::number(tile.x));
    url.replace(QLatin1String("{y}"), QString::number(tile.y));
    return url;
}

QPointF toScreen(const Camera& camera, const QSizeF& view, const LatLng& p) {
    const QPointF d = project(p, camera.zoom) - project(camera.center, camera.zoom);
    return QPointF(view.width() / 2.0, view.height() / 2.0) + rotated(d, camera.rotation);
}

ScreenProjector::ScreenProjector(const Camera& camera, const QSizeF& view)
    : m_scale(std::exp2(camera.zoom)), m_cos(1), m_sin(0), m_centre(project(camera.center, camera.zoom)),
      m_half(view.width() / 2.0, view.height() / 2.0) {
    if (camera.rotation != 0.0) {
        const double r = camera.rotation * kPi / 180.0;
        m_cos = std::cos(r);
        m_sin = std::sin(r);
    }
}

LatLng fromScreen(const Camera& camera, const QSizeF& view, const QPointF& screen) {
    // The inverse of toScreen: take off the half view first, then turn by the opposite angle.
    const QPointF d = rotated(screen - QPointF(view.width() / 2.0, view.height() / 2.0), -camera.rotation);
    return unproject(project(camera.center, camera.zoom) + d, camera.zoom);
}

LatLngBounds visibleBounds(const Camera& camera, const QSizeF& view) {
    const std::vector<LatLng> corners{
        fromScreen(camera, view, {0, 0}),
        fromScreen(camera, view, {view.width(), 0}),
        fromScreen(camera, view, {0, view.height()}),
        fromScreen(camera, view, {view.width(), view.height()}),
    };
    return LatLngBounds::of(corners);
}

Camera fitCamera(const LatLngBounds& bounds, const QSizeF& view, const Padding& padding, double rotation,
                 double minZoom, double maxZoom, double capZoom) {
    // Measured at zoom 0, in the rotated frame of the view: the box's corners turned by the
    // camera's rotation give the extent the view must hold.
    const QPointF nw = project({bounds.north, bounds.west}, 0);
    const QPointF se = project({bounds.south, bounds.east}, 0);
    const QPointF corners[4] = {nw, {se.x(), nw.y()}, {nw.x(), se.y()}, se};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const QPointF& c : corners) {
        const QPointF r = rotated(c, rotation);
        minX = std::min(minX, r.x());
        maxX = std::max(maxX, r.x());
        minY = std::min(minY, r.y());
        maxY = std::max(maxY, r.y());
    }
    const double boxW = maxX - minX, boxH = maxY - minY;
    const double roomW = view.width() - padding.left - padding.right;
    const double roomH = view.height() - padding.top - padding.bottom;

    double zoom = capZoom;
    if (roomW > 0 && roomH > 0) {
        // Each zoom level doubles the box, so 64 pixels at zoom 0 in 512 of room gives log2(8) =
        // 3. A flat axis yields infinity and leaves the choice to the other axis or the cap.
        const double zx = boxW > 0 ? std::log2(roomW / boxW) : std::numeric_limits<double>::infinity();
        const double zy = boxH > 0 ? std::log2(roomH / boxH) : std::numeric_limits<double>::infinity();
        zoom = std::min({zx, zy, capZoom});
    }
    if (!std::isfinite(zoom)) zoom = capZoom;
    if (std::isfinite(maxZoom)) zoom = std::min(zoom, maxZoom);
    // Applied last, so minZoom wins over both maxZoom and capZoom when they conflict.
    if (std::isfinite(minZoom)) zoom = std::max(zoom, minZoom);

    // The centre of the box, moved by half the difference of the paddings (in the view's frame).
    const QPointF centreWorld0 = rotated(QPointF((minX + maxX) / 2.0, (minY + maxY) / 2.0), -rotation);
    const double scale = std::exp2(zoom);
    const QPointF offset = rotated(QPointF((padding.left - padding.right) / 2.0, (padding.top - padding.bottom) / 2.0),
                                   -rotation);
    // The offset is in pixels at the final zoom, so it is subtracted after scaling. Left padding
    // of 100 alone moves the centre 50 pixels left, which shows the box 50 further right.
    const QPointF centreWorld = centreWorld0 * scale - offset;
    return {unproject(centreWorld, zoom), zoom, rotation};
}

double metresToPixels(double metres, double latitude, double zoom) {
    // A pixel covers less ground away from the equator: at 60 degrees the cosine is 0.5, so the
    // same metres take twice the pixels.
    const double perPixel = kMetresPerPixelZoom0 * std::cos(latitude * kPi / 180.0) / std::exp2(zoom);
    return metres / perPixel;
}

} // namespace tarnwick::map
