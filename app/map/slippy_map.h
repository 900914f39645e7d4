#pragma once
// The slippy map of every map in the program: web-mercator, 256-pixel tiles from the web service,
// a camera of centre, fractional zoom and rotation (no zoom limits, no camera constraint), its
// gestures and an event stream. Layers are the map's child items, drawn bottom to top in the
// order they are declared; the tile layer always lies under them.
//
// From QML:
//
//     SlippyMap {
//         id: map
//         anchors.fill: parent
//         // Applied at the first layout only; later changes do not move the camera.
//         initialLatitude: 53.35; initialLongitude: -7.5; initialZoom: 7
//         // or: initialFitPoints: [{latitude: 53.1, longitude: -8.2}, ...]; initialFitPadding: 40
//         tilesEnabled: model.mapTilesEnabled     // MapConfig::tileLayerOrNull inside; off: grey
//         interactive: true                       // false: takes no input, events pass below
//         onTapped: (latitude, longitude) => model.pick(latitude, longitude)
//         onMapEvent: (type, source) => { if (type === MapEvent.MoveEnd) ... }
//
//         MapPolygon { path: venue.boundary; fillColor: "#1e2196f3"; borderColor: "#2196f3"; borderWidth: 2 }
//         MapPolyline { path: river.points; lineColor: "#2196f3"; lineWidth: 3 }
//         MapCircle { latitude: 53.3; longitude: -6.2; radiusMetres: 2000; fillColor: "#302196f3" }
//         MapPointLayer { points: model.catchPoints; onPointTapped: index => model.openCatch(index) }
//         Repeater {                              // a few interactive markers: delegates
//             model: model.markers
//             MapMarker {
//                 required property var modelData
//                 objectName: "venue_marker_" + index   // the key tests find it by
//                 latitude: modelData.latitude; longitude: modelData.longitude
//                 width: 20; height: 20                 // centred on the point
//                 onTapped: screen.select(index)        // consumed: the map sees no tap
//                 Icon { anchors.centerIn: parent; name: "water"; size: 18 }
//             }
//         }
//         MapClusterLayer {                       // many markers, clustered per whole zoom
//             model: venueListModel               // roles "latitude" and "longitude" at least
//             delegate: MapMarker { required property int index; required property var markerData; ... }
//         }
//     }
//     MapZoomControls { mapController: map.controller; anchors { right: map.right; bottom: map.bottom } }
//
// The controller (`map.controller`, MapController): `camera` {latitude, longitude, zoom,
// rotation, valid}, `visibleBounds` {south, west, north, east}, `move(lat, lng, zoom)`,
// `zoomBy(delta)`, `fitBounds(bounds, padding, minZoom, maxZoom)`, `fitPoints(points, ...)`,
// `animatedFitPoints(points, ...)`, `boundsOf(points)`, `toScreen(lat, lng)`, and the signal
// `mapEvent(type, source)` with MapEvent.Type / MapEvent.Source values. A screen may create its
// own `MapController {}` and assign it to `controller` before the map is laid out.
//
// C++: MapController::move / fitCamera / animatedFitCamera / visibleBounds with map::LatLng,
// map::LatLngBounds and map::Padding (map/mercator.h).

#include "map/map_camera.h"
#include "map/map_event.h"
#include "map/mercator.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <memory>
#include <optional>

namespace tarnwick {

class MapController;
class MapMarker;
class MapTileLayerItem;
class TileLayer;

class SlippyMap : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::MapController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double initialLatitude MEMBER m_initialCamera_lat NOTIFY initialChanged)
    Q_PROPERTY(double initialLongitude MEMBER m_initialCamera_lng NOTIFY initialChanged)
    Q_PROPERTY(double initialZoom MEMBER m_initialZoom NOTIFY initialChanged)
    Q_PROPERTY(double initialRotation MEMBER m_initialRotation NOTIFY initialChanged)
    // When it holds points, the first layout fits the camera to them instead.
    Q_PROPERTY(QVariantList initialFitPoints MEMBER m_initialFitPoints NOTIFY initialChanged)
    Q_PROPERTY(double initialFitPadding MEMBER m_initialFitPadding NOTIFY initialChanged)
    Q_PROPERTY(double initialFitMaxZoom MEMBER m_initialFitMaxZoom NOTIFY initialChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    // Builds a fresh tile layer through MapConfig::tileLayerOrNull on every change.
    Q_PROPERTY(bool tilesEnabled READ tilesEnabled WRITE setTilesEnabled NOTIFY tilesEnabledChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    // True once the map has been laid out (it has a camera).
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(tarnwick::MapCameraValue camera READ cameraValue NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoomLevel NOTIFY cameraChanged)
    // A fling, double-tap zoom or animated fit is running.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    // The focus came from the keyboard (Tab): what a focus ring shows. A map that Tab reaches
    // (activeFocusOnTab) also takes the focus on a press; with the focus the arrow keys pan it and
    // + and − zoom it by one level.
    Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)

public:
    explicit SlippyMap(QQuickItem* parent = nullptr);
    ~SlippyMap() override;

    MapController* controller() const;
    void setController(MapController* controller);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);
    bool tilesEnabled() const { return m_tilesEnabled; }
    void setTilesEnabled(bool on);
    // A layer made elsewhere (tests: a fetcher with headers of its own); null removes it.
    void setTileLayer(std::unique_ptr<TileLayer> layer);
    TileLayer* tileLayer() const;
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& c);
    bool ready() const { return m_ready; }

    const map::Camera& camera() const { return m_camera; }
    MapCameraValue cameraValue() const { return MapCameraValue(m_camera, m_ready); }
    double zoomLevel() const { return m_camera.zoom; }
    QSizeF viewSize() const { return size(); }
    map::LatLngBounds visibleBounds() const { return map::visibleBounds(m_camera, size()); }
    QPointF toScreen(const map::LatLng& p) const { return map::toScreen(m_camera, size(), p); }
    map::LatLng fromScreen(const QPointF& p) const { return map::fromScreen(m_camera, size(), p); }

    // Moves the camera and reports one event of that type and source (nothing when unchanged).
    void setCamera(const map::Camera& camera, MapEvent::Type type, MapEvent::Source source);
    void emitEvent(MapEvent::Type type, MapEvent::Source source);
    // An animation of the camera towards `target` over `ms` (controller fits: Move events with
    // source Controller, no end event).
    void animateTo(const map::Camera& target, int ms, MapEvent::Source source);
    bool animating() const;
    bool visualFocus() const { return m_visualFocus; }
    // Stops a running fling or animation, with the end event it owes.
    void stopMotion();

signals:
    void controllerChanged();
    void initialChanged();
    void interactiveChanged();
    void tilesEnabledChanged();
    void backgroundColorChanged();
    void readyChanged();
    void cameraChanged();
    void mapEvent(int type, int source);
    // A tap on the ground (not on a marker), reported once the double-click interval has passed
    // without a second press: the clicks of a double click are no taps.
    void tapped(double latitude, double longitude);
    void longPressed(double latitude, double longitude);
    void secondaryTapped(double latitude, double longitude);
    // An animated camera change (a fit) came to its end or was stopped.
    void animationFinished();
    void animatingChanged();
    void visualFocusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent* e) override;
    void touchEvent(QTouchEvent* e) override;
    void touchUngrabEvent() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    enum class Gesture { None, Pressed, Dragging, DoubleTapPressed, DoubleTapDragging, LongPressed, Pinching, Secondary };

    void layOutFirstTime();
    void updateInput();
    void pointerPress(const QPointF& pos, qint64 timeMs);
    void pointerMove(const QPointF& pos, qint64 timeMs);
    void pointerRelease(const QPointF& pos, qint64 timeMs);
    void pointerCancel();
    void handleTap(const QPointF& pos);
    bool tapLayers(const QPointF& pos);
    void startFling(const QPointF& measured);
    void startDoubleTapZoom(const QPointF& pos);
    void panBy(const QPointF& screenDelta, MapEvent::Source source);
    map::Camera zoomedAbout(double newZoom, const QPointF& screenPos) const;
    void pinchUpdate(const QList<QPointF>& points, bool begin);
    void pinchEnd();
    void setVisualFocus(bool on);
    void onLongPressTimeout();
    void firePendingTap();

    QPointer<MapController> m_controller;
    MapController* m_ownController = nullptr;
    map::Camera m_camera;
    bool m_ready = false;
    double m_initialCamera_lat = 0, m_initialCamera_lng = 0, m_initialZoom = 0, m_initialRotation = 0;
    QVariantList m_initialFitPoints;
    double m_initialFitPadding = 0;
    double m_initialFitMaxZoom = std::numeric_limits<double>::quiet_NaN();
    bool m_interactive = true;
    bool m_visualFocus = false;
    bool m_tilesEnabled = false;
    QColor m_background = QColor::fromRgba(0xFFE0E0E0);
    MapTileLayerItem* m_tileItem = nullptr;
    QQuickItem* m_backgroundItem = nullptr;
    QQuickItem* m_repaintHint = nullptr;

    // Gesture state.
    Gesture m_gesture = Gesture::None;
    QPointF m_pressPos;
    QPointF m_lastPos;
    qint64 m_pressTime = 0;
    qint64 m_lastTapTime = -1000000;
    QPointF m_lastTapPos;
    bool m_lastTapOnMap = false;
    double m_doubleTapStartZoom = 0;
    std::deque<std::pair<qint64, QPointF>> m_samples;
    QTimer m_longPress;
    // A tap on the map waits out the double-click interval: a second press in it makes a double
    // tap, and the first is then no tap at all.
    QTimer m_pendingTap;
    bool m_tapPending = false;
    map::LatLng m_pendingTapAt;
    QElapsedTimer m_clock;

    // Pinch state (touch or trackpad).
    QPointF m_pinchCentre;
    double m_pinchDistance = 0;
    double m_pinchAngle = 0;
    double m_pinchRotated = 0;
    bool m_rotating = false;
    bool m_nativeGesture = false;

    // Animations: a fling, a double-tap zoom or a controller fit.
    enum class Motion { None, Fling, DoubleTapZoom, Fit };
    Motion m_motion = Motion::None;
    QVariantAnimation m_animation;
    map::Camera m_animFrom, m_animTo;
    QPointF m_flingVelocity;
    QPointF m_flingDone;
    MapEvent::Source m_animSource = MapEvent::Controller;
    QPointF m_doubleTapPos;
};

// The map an overlay item (a marker, a layer, a shape) lies on: its nearest SlippyMap ancestor, or
// null while it lies on none.
SlippyMap* enclosingMap(const QQuickItem* item);

} // namespace tarnwick
