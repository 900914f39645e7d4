#pragma once
// The controller of one map: its camera, plain and animated moves and fits, the visible bounds
// and the event stream. The map view creates one for itself (`map.controller`); a screen may hand
// the map its own instead. Calls before the map's first layout have no camera to work on and are
// ignored (`camera.valid` is false until then).

#include "map/map_camera.h"
#include "map/map_event.h"
#include "map/mercator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <optional>

namespace tarnwick {

class SlippyMap;

class MapController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::MapCameraValue camera READ cameraValue NOTIFY cameraChanged)
    Q_PROPERTY(tarnwick::MapBoundsValue visibleBounds READ visibleBoundsValue NOTIFY cameraChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit MapController(QObject* parent = nullptr);

    static constexpr double kNoZoomLimit = std::numeric_limits<double>::quiet_NaN();

    // C++ side.
    bool ready() const;
    map::Camera camera() const;
    map::LatLngBounds visibleBounds() const;
    // A controller move: Move events with source Controller, never an end event.
    void move(const map::LatLng& center, double zoom);
    void rotate(double degrees);
    // Fits at once (one Move event) or over 500 ms (Move events each frame, no end event).
    void fitCamera(const map::LatLngBounds& bounds, const map::Padding& padding, double minZoom = kNoZoomLimit,
                   double maxZoom = kNoZoomLimit);
    void animatedFitCamera(const map::LatLngBounds& bounds, const map::Padding& padding,
                           double minZoom = kNoZoomLimit, double maxZoom = kNoZoomLimit);
    // The camera such a fit would choose (nothing moves).
    std::optional<map::Camera> cameraForFit(const map::LatLngBounds& bounds, const map::Padding& padding,
                                            double minZoom = kNoZoomLimit, double maxZoom = kNoZoomLimit) const;

    // QML side. Points are objects or arrays of {latitude, longitude}; an omitted (or NaN) zoom
    // limit is no limit.
    Q_INVOKABLE void move(double latitude, double longitude, double zoom);
    Q_INVOKABLE void zoomBy(double delta);
    Q_INVOKABLE void fitBounds(const tarnwick::MapBoundsValue& bounds, double padding = 0,
                               double minZoom = kNoZoomLimit, double maxZoom = kNoZoomLimit);
    Q_INVOKABLE void fitPoints(const QVariantList& points, double padding = 0, double minZoom = kNoZoomLimit,
                               double maxZoom = kNoZoomLimit);
    Q_INVOKABLE void animatedFitPoints(const QVariantList& points, double padding = 0,
                                       double minZoom = kNoZoomLimit, double maxZoom = kNoZoomLimit);
    Q_INVOKABLE tarnwick::MapBoundsValue boundsOf(const QVariantList& points) const;
    // Screen position of a point in the map's own coordinates, and the point under a position.
    Q_INVOKABLE QPointF toScreen(double latitude, double longitude) const;
    Q_INVOKABLE QVariantMap fromScreen(double x, double y) const;

    MapCameraValue cameraValue() const;
    MapBoundsValue visibleBoundsValue() const;

    // Set by the map that uses this controller.
    void attach(SlippyMap* map);
    SlippyMap* map() const;

signals:
    void cameraChanged();
    void readyChanged();
    // Every map event, in the order they happen.
    void mapEvent(int type, int source);

private:
    QPointer<SlippyMap> m_map;
};

// Points from QML: {latitude, longitude} objects (or [lat, lng] pairs); others are skipped.
std::vector<map::LatLng> latLngsFromVariant(const QVariantList& points);

} // namespace tarnwick
