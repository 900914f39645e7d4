#pragma once
// Web-mercator (EPSG:3857) maths of the map view: world pixels of a point at a zoom, tiles, the
// screen position of a point for a camera and back. Plain C++ so it is tested as tables.

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tarnwick::map {

inline constexpr double kTileSize = 256.0;
// Beyond this the projection has no finite y; points are clamped onto it.
inline constexpr double kMaxLatitude = 85.05112877980659;
// Metres per pixel at zoom 0 on the equator (256-pixel tiles).
inline constexpr double kMetresPerPixelZoom0 = 156543.034;

struct LatLng {
    double latitude = 0.0;
    double longitude = 0.0;
    friend bool operator==(const LatLng&, const LatLng&) = default;
};

// A latitude/longitude box; south <= north, west <= east (longitudes may leave -180..180 when
// the camera has left the world's edge: the view has no constraint).
struct LatLngBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;
    bool contains(const LatLng& p) const {
        return p.latitude >= south && p.latitude <= north && p.longitude >= west && p.longitude <= east;
    }
    friend bool operator==(const LatLngBounds&, const LatLngBounds&) = default;
    // The box of the points; a zero-size box for one point; all zeros for none.
    static LatLngBounds of(const std::vector<LatLng>& points);
};

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileId&, const TileId&) = default;
};

// A camera: centre, fractional zoom and rotation in degrees (positive turns the map clockwise).
struct Camera {
    LatLng center;
    double zoom = 0.0;
    double rotation = 0.0;
    friend bool operator==(const Camera&, const Camera&) = default;
};

double worldSize(double zoom);
// World pixel of a point at a zoom (x from longitude -180, y from the northern edge).
QPointF project(const LatLng& p, double zoom);
LatLng unproject(const QPointF& world, double zoom);

// The tile holding a point at a whole zoom (column and row clamped into the world).
TileId tileOf(const LatLng& p, int zoom);
// The tile level drawn for a map zoom: the nearest whole level within the native range.
int tileZoomFor(double mapZoom, int minNative, int maxNative);
// The template with {z}, {x} and {y} replaced by decimal integers.
QString tileUrl(const QString& urlTemplate, const TileId& tile);

// Screen position (in the view's logical pixels) of a point, and back.
QPointF toScreen(const Camera& camera, const QSizeF& view, const LatLng& p);
LatLng fromScreen(const Camera& camera, const QSizeF& view, const QPointF& screen);
// toScreen for many points under one camera: the camera's part is worked out once and the points
// come as their world pixels at zoom 0 (project(p, 0)), so each costs a few multiplications.
class ScreenProjector {
public:
    ScreenProjector(const Camera& camera, const QSizeF& view);
    QPointF operator()(const QPointF& world0) const {
        const double wx = world0.x() * m_scale - m_centre.x(), wy = world0.y() * m_scale - m_centre.y();
        return {m_half.x() + wx * m_cos - wy * m_sin, m_half.y() + wx * m_sin + wy * m_cos};
    }

private:
    double m_scale, m_cos, m_sin;
    QPointF m_centre, m_half;
};
// The box that holds the four (rotated) corners of the view.
LatLngBounds visibleBounds(const Camera& camera, const QSizeF& view);

// Padding of a camera fit, in logical pixels.
struct Padding {
    double left = 0, top = 0, right = 0, bottom = 0;
    static Padding all(double p) { return {p, p, p, p}; }
};

// The camera that shows the box inside the view less the padding, rotation kept. A box of zero
// size, or a padding that leaves no room, would ask for an infinite zoom: the zoom is capped at
// `capZoom` (the tile layer's maximum) and then at maxZoom / minZoom when given (a NaN or infinite
// value counts as not given).
Camera fitCamera(const LatLngBounds& bounds, const QSizeF& view, const Padding& padding, double rotation,
                 double minZoom, double maxZoom, double capZoom = 20.0);

// Radius in screen pixels of a circle of `metres` at a latitude and zoom.
double metresToPixels(double metres, double latitude, double zoom);

} // namespace tarnwick::map
