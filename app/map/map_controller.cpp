/*
 * Turns requests from C++ and QML into cameras for the map held in m_map. The QML calls convert
 * their points or bounds and end in the C++ moves and fits, which hand the map a camera with
 * Controller as the source. These check ready() first and the readers fall back to default values,
 * so calls before attach, or after the map is destroyed and the QPointer has turned null, have no
 * effect.
 */
#include "map/map_controller.h"

#include "map/slippy_map.h"
#include "map/tile_layer.h"

#include <cmath>

namespace tarnwick {

namespace {
constexpr int kFitAnimationMs = 500;

// A fit may never ask for more than the tile layer can show; without a layer, its default.
double capZoomOf(const SlippyMap* map) {
    const TileLayer* layer = map ? map->tileLayer() : nullptr;
    return layer ? layer->options().maxZoom : 20.0;
}

// Numeric text converts too, so "51.5" counts as 51.5. A missing key, other text, NaN and infinity
// give nullopt, which keeps non-finite coordinates out of the projection.
std::optional<double> number(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
} // namespace

// The result may be shorter than the input, as an entry without two finite coordinates leaves no
// gap. From [[51.5, 0.1], [7], {latitude: 52, longitude: 1}] come two points, the object's at
// index 1. Ranges are not checked: a latitude of 200 passes.
std::vector<map::LatLng> latLngsFromVariant(const QVariantList& points) {
    std::vector<map::LatLng> out;
    out.reserve(size_t(points.size()));
    for (const QVariant& v : points) {
        std::optional<double> lat, lng;
        if (v.metaType().id() == QMetaType::QVariantList) {
            const QVariantList pair = v.toList();
            if (pair.size() >= 2) {
                lat = number(pair.at(0));
                lng = number(pair.at(1));
            }
        } else {
            const QVariantMap m = v.toMap();
            if (!m.isEmpty()) {
                lat = number(m.value(QStringLiteral("latitude")));
                lng = number(m.value(QStringLiteral("longitude")));
            } else if (QObject* o = v.value<QObject*>()) {
                lat = number(o->property("latitude"));
                lng = number(o->property("longitude"));
            }
        }
        if (lat && lng) out.push_back({*lat, *lng});
    }
    return out;
}

MapController::MapController(QObject* parent) : QObject(parent) {}

SlippyMap* MapController::map() const { return m_map.data(); }

void MapController::attach(SlippyMap* map) {
    if (m_map == map) return;
    // Read before the pointer changes, so that readyChanged goes out on a real change only; going
    // from no map to one that is not ready emits just cameraChanged.
    const bool wasReady = ready();
    m_map = map;
    emit cameraChanged();
    if (wasReady != ready()) emit readyChanged();
}

bool MapController::ready() const { return m_map && m_map->ready(); }

map::Camera MapController::camera() const { return m_map ? m_map->camera() : map::Camera{}; }

map::LatLngBounds MapController::visibleBounds() const { return ready() ? m_map->visibleBounds() : map::LatLngBounds{}; }

MapCameraValue MapController::cameraValue() const { return MapCameraValue(camera(), ready()); }

MapBoundsValue MapController::visibleBoundsValue() const { return MapBoundsValue(visibleBounds()); }

void MapController::move(const map::LatLng& center, double zoom) {
    if (!ready()) return;
    // Motion is stopped before the camera is read, so the new camera builds on one at rest. Its
    // rotation is kept, as only centre and zoom are replaced.
    m_map->stopMotion();
    map::Camera c = m_map->camera();
    c.center = center;
    c.zoom = zoom;
    m_map->setCamera(c, MapEvent::Move, MapEvent::Controller);
}

void MapController::rotate(double degrees) {
    if (!ready()) return;
    m_map->stopMotion();
    map::Camera c = m_map->camera();
    c.rotation = degrees;
    m_map->setCamera(c, MapEvent::Move, MapEvent::Controller);
}

std::optional<map::Camera> MapController::cameraForFit(const map::LatLngBounds& bounds, const map::Padding& padding,
                                                       double minZoom, double maxZoom) const {
    if (!ready()) return std::nullopt;
    return map::fitCamera(bounds, m_map->viewSize(), padding, m_map->camera().rotation, minZoom, maxZoom,
                          capZoomOf(m_map));
}

void MapController::fitCamera(const map::LatLngBounds& bounds, const map::Padding& padding, double minZoom,
                              double maxZoom) {
    // The target comes first, so a fit without one leaves running motion alone.
    const auto target = cameraForFit(bounds, padding, minZoom, maxZoom);
    if (!target) return;
    m_map->stopMotion();
    m_map->setCamera(*target, MapEvent::Move, MapEvent::Controller);
}

void MapController::animatedFitCamera(const map::LatLngBounds& bounds, const map::Padding& padding, double minZoom,
                                      double maxZoom) {
    const auto target = cameraForFit(bounds, padding, minZoom, maxZoom);
    if (!target) return;
    m_map->animateTo(*target, kFitAnimationMs, MapEvent::Controller);
}

void MapController::move(double latitude, double longitude, double zoom) { move(map::LatLng{latitude, longitude}, zoom); }

// Steps from the current zoom, even during an animation: at 12.3 a delta of 1 asks for 13.3. The
// sum is not limited here.
void MapController::zoomBy(double delta) {
    if (!ready()) return;
    const map::Camera c = camera();
    move(c.center, c.zoom + delta);
}

void MapController::fitBounds(const MapBoundsValue& bounds, double padding, double minZoom, double maxZoom) {
    fitCamera(bounds.bounds(), map::Padding::all(padding), minZoom, maxZoom);
}

void MapController::fitPoints(const QVariantList& points, double padding, double minZoom, double maxZoom) {
    const auto pts = latLngsFromVariant(points);
    // Without a usable point the camera stays where it is, instead of being fitted to the bounds
    // of nothing.
    if (pts.empty()) return;
    fitCamera(map::LatLngBounds::of(pts), map::Padding::all(padding), minZoom, maxZoom);
}

void MapController::animatedFitPoints(const QVariantList& points, double padding, double minZoom, double maxZoom) {
    const auto pts = latLngsFromVariant(points);
    if (pts.empty()) return;
    animatedFitCamera(map::LatLngBounds::of(pts), map::Padding::all(padding), minZoom, maxZoom);
}

MapBoundsValue MapController::boundsOf(const QVariantList& points) const {
    return MapBoundsValue(map::LatLngBounds::of(latLngsFromVariant(points)));
}

// Before the map is ready this gives (0, 0), which is also the map's top-left corner, so a caller
// has to check ready to tell them apart; fromScreen gives an empty object then.
QPointF MapController::toScreen(double latitude, double longitude) const {
    return ready() ? m_map->toScreen({latitude, longitude}) : QPointF();
}

QVariantMap MapController::fromScreen(double x, double y) const {
    if (!ready()) return {};
    const map::LatLng p = m_map->fromScreen({x, y});
    return {{QStringLiteral("latitude"), p.latitude}, {QStringLiteral("longitude"), p.longitude}};
}

} // namespace tarnwick
