#include "map/slippy_map.h"

#include "map/map_config.h"
#include "map/map_controller.h"
#include "map/map_marker.h"
#include "map/map_point_layer.h"
#include "map/tile_layer.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kLongPressMs = 500;
constexpr int kDoubleTapZoomMs = 200;
constexpr double kFlingMinSpeed = 250.0;  // px/s below which a drag ends without a fling
constexpr double kFlingDeceleration = 2500.0; // px/s²
// The fastest fling, as touch toolkits cap it: moves that arrive a millisecond apart (a remote
// desktop, coalesced events) would otherwise measure a speed that throws the view off the world.
constexpr double kFlingMaxSpeed = 8000.0; // px/s
constexpr double kWheelZoomPerNotch = 0.25;
constexpr double kRotateThreshold = 5.0;  // degrees before a two-finger gesture rotates
constexpr double kDoubleTapDragZoomPerPixel = 1.0 / 180.0;
constexpr double kKeyPanPixels = 80.0;

QPointF rotated(const QPointF& v, double degrees) {
    const double r = degrees * kPi / 180.0;
    return {v.x() * std::cos(r) - v.y() * std::sin(r), v.x() * std::sin(r) + v.y() * std::cos(r)};
}

double dragThreshold() { return QGuiApplication::styleHints()->startDragDistance(); }

// The plain ground where no tile is drawn. A child below every layer: a parent's own content
// would lie above children of negative z, so the map draws nothing itself.
class MapBackground : public QQuickItem {
public:
    explicit MapBackground(QQuickItem* parent) : QQuickItem(parent) {
        setFlag(ItemHasContents, true);
        setZ(-2e6);
    }
    void setColor(const QColor& c) {
        m_color = c;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        auto* node = static_cast<QSGRectangleNode*>(old);
        if (!node) node = window()->createRectangleNode();
        node->setRect(boundingRect());
        node->setColor(m_color);
        return node;
    }

private:
    QColor m_color;
};

// With the software renderer (no GPU), a camera change moves every layer, yet the renderer
// would still join the old and new boxes of each moved node into one dirty region: with a few
// hundred markers that region has hundreds of rectangles and its arithmetic costs more than the
// painting. This empty node above every layer, marked dirty on each camera change, makes the
// first box the renderer meets the whole view, so every later union and intersection is
// trivial. Other renderers repaint whole frames anyway and get no node.
class MapRepaintHint : public QQuickItem {
public:
    explicit MapRepaintHint(QQuickItem* parent) : QQuickItem(parent) {
        setFlag(ItemHasContents, true);
        setZ(2e6);
    }
    void cameraMoved() {
        m_moved = true;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        if (!window() || window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
            delete old;
            return nullptr;
        }
        auto* node = static_cast<QSGRectangleNode*>(old);
        if (!node) {
            node = window()->createRectangleNode();
            node->setColor(Qt::transparent);
        }
        node->setRect(boundingRect());
        if (m_moved) node->markDirty(QSGNode::DirtyMaterial);
        m_moved = false;
        return node;
    }

private:
    bool m_moved = false;
};
} // namespace

SlippyMap::SlippyMap(QQuickItem* parent) : QQuickItem(parent) {
    setClip(true);
    m_backgroundItem = new MapBackground(this);
    static_cast<MapBackground*>(m_backgroundItem)->setColor(m_background);
    m_repaintHint = new MapRepaintHint(this);
    m_ownController = new MapController(this);
    m_controller = m_ownController;
    m_controller->attach(this);
    m_clock.start();
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, &SlippyMap::onLongPressTimeout);
    // A tap on the ground is only a tap once no second press can make it a double tap.
    m_pendingTap.setSingleShot(true);
    m_pendingTap.setTimerType(Qt::PreciseTimer);
    connect(&m_pendingTap, &QTimer::timeout, this, &SlippyMap::firePendingTap);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        switch (m_motion) {
        case Motion::Fling: {
            // Distance travelled under constant deceleration, as a fraction of the whole.
            const QPointF total = m_flingVelocity;
            const QPointF now = total * (1.0 - (1.0 - t) * (1.0 - t));
            panBy(now - m_flingDone, MapEvent::Fling);
            m_flingDone = now;
            break;
        }
        case Motion::DoubleTapZoom: {
            const double zoom = m_animFrom.zoom + (m_animTo.zoom - m_animFrom.zoom) * t;
            setCamera(zoomedAbout(zoom, m_doubleTapPos), MapEvent::Move, MapEvent::DoubleTap);
            break;
        }
        case Motion::Fit: {
            // Zoom moves linearly while the centre is interpolated in world pixels of the
            // current zoom, so the view glides rather than bows.
            map::Camera c;
            c.zoom = m_animFrom.zoom + (m_animTo.zoom - m_animFrom.zoom) * t;
            c.rotation = m_animFrom.rotation + (m_animTo.rotation - m_animFrom.rotation) * t;
            const QPointF a = map::project(m_animFrom.center, c.zoom), b = map::project(m_animTo.center, c.zoom);
            c.center = map::unproject(a + (b - a) * t, c.zoom);
            setCamera(c, MapEvent::Move, m_animSource);
            break;
        }
        case Motion::None:
            break;
        }
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, [this] { emit animatingChanged(); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        const Motion done = m_motion;
        m_motion = Motion::None;
        if (done == Motion::Fling) emitEvent(MapEvent::FlingEnd, MapEvent::Fling);
        if (done == Motion::DoubleTapZoom) emitEvent(MapEvent::DoubleTapZoomEnd, MapEvent::DoubleTap);
        if (done == Motion::Fit) emit animationFinished();
    });
    updateInput();
}

SlippyMap::~SlippyMap() {
    m_animation.stop();
    // The overlays look for their map when their parent changes: let them do it while this is
    // still a map, not from the item's destructor, where it would no longer be one.
    for (QQuickItem* child : childItems()) child->setParentItem(nullptr);
    if (m_controller && m_controller != m_ownController) m_controller->attach(nullptr);
}

MapController* SlippyMap::controller() const { return m_controller; }

void SlippyMap::setController(MapController* controller) {
    if (!controller) controller = m_ownController;
    if (controller == m_controller) return;
    if (m_controller && m_controller != m_ownController) m_controller->attach(nullptr);
    m_controller = controller;
    m_controller->attach(this);
    emit controllerChanged();
}

void SlippyMap::setInteractive(bool on) {
    if (on == m_interactive) return;
    m_interactive = on;
    if (!on) pointerCancel();
    updateInput();
    emit interactiveChanged();
}

void SlippyMap::updateInput() {
    // A map without input accepts nothing, so clicks and wheels reach what lies below it.
    setAcceptedMouseButtons(m_interactive ? (Qt::LeftButton | Qt::RightButton) : Qt::NoButton);
    setAcceptTouchEvents(m_interactive);
    setAcceptHoverEvents(false);
    setFiltersChildMouseEvents(false);
}

void SlippyMap::setTilesEnabled(bool on) {
    if (on == m_tilesEnabled && (m_tileItem != nullptr) == on) return;
    m_tilesEnabled = on;
    setTileLayer(MapConfig::tileLayerOrNull(on));
    emit tilesEnabledChanged();
}

void SlippyMap::setTileLayer(std::unique_ptr<TileLayer> layer) {
    delete m_tileItem;
    m_tileItem = nullptr;
    if (layer) {
        m_tileItem = new MapTileLayerItem(this, std::move(layer));
        m_tileItem->setSize(size());
        m_tileItem->refresh();
    }
}

TileLayer* SlippyMap::tileLayer() const { return m_tileItem ? m_tileItem->layer() : nullptr; }

void SlippyMap::setBackgroundColor(const QColor& c) {
    if (c == m_background) return;
    m_background = c;
    static_cast<MapBackground*>(m_backgroundItem)->setColor(c);
    emit backgroundColorChanged();
}

void SlippyMap::componentComplete() {
    QQuickItem::componentComplete();
    layOutFirstTime();
}

void SlippyMap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_tileItem) m_tileItem->setSize(newGeometry.size());
    m_backgroundItem->setSize(newGeometry.size());
    m_repaintHint->setSize(newGeometry.size());
    if (newGeometry.size() == oldGeometry.size()) return;
    if (!m_ready) {
        layOutFirstTime();
        return;
    }
    emitEvent(MapEvent::SizeChanged, MapEvent::SizeChange);
    emit cameraChanged();
    if (m_controller) emit m_controller->cameraChanged();
    if (m_tileItem) m_tileItem->refresh();
    update();
}

void SlippyMap::layOutFirstTime() {
    if (m_ready || !isComponentComplete() || width() <= 0 || height() <= 0) return;
    map::Camera c{{m_initialCamera_lat, m_initialCamera_lng}, m_initialZoom, m_initialRotation};
    const std::vector<map::LatLng> fit = latLngsFromVariant(m_initialFitPoints);
    if (!fit.empty()) {
        const double cap = tileLayer() ? tileLayer()->options().maxZoom : 20.0;
        c = map::fitCamera(map::LatLngBounds::of(fit), size(), map::Padding::all(m_initialFitPadding),
                           m_initialRotation, std::numeric_limits<double>::quiet_NaN(), m_initialFitMaxZoom, cap);
    }
    m_camera = c;
    m_ready = true;
    emit readyChanged();
    if (m_controller) emit m_controller->readyChanged();
    emit cameraChanged();
    if (m_controller) emit m_controller->cameraChanged();
    if (m_tileItem) m_tileItem->refresh();
    update();
}

void SlippyMap::setCamera(const map::Camera& camera, MapEvent::Type type, MapEvent::Source source) {
    if (!m_ready) return;
    if (!std::isfinite(camera.zoom) || !std::isfinite(camera.center.latitude) ||
        !std::isfinite(camera.center.longitude) || !std::isfinite(camera.rotation))
        return;
    map::Camera c = camera;
    c.center.latitude = std::clamp(c.center.latitude, -map::kMaxLatitude, map::kMaxLatitude);
    if (c == m_camera) return;
    m_camera = c;
    static_cast<MapRepaintHint*>(m_repaintHint)->cameraMoved();
    emit cameraChanged();
    if (m_controller) emit m_controller->cameraChanged();
    if (m_tileItem) m_tileItem->refresh();
    update();
    emitEvent(type, source);
}

void SlippyMap::emitEvent(MapEvent::Type type, MapEvent::Source source) {
    emit mapEvent(int(type), int(source));
    if (m_controller) emit m_controller->mapEvent(int(type), int(source));
}

void SlippyMap::animateTo(const map::Camera& target, int ms, MapEvent::Source source) {
    if (!m_ready) return;
    stopMotion();
    m_motion = Motion::Fit;
    m_animFrom = m_camera;
    m_animTo = target;
    m_animSource = source;
    m_animation.setDuration(ms);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.start();
}

bool SlippyMap::animating() const { return m_animation.state() == QAbstractAnimation::Running; }

void SlippyMap::stopMotion() {
    if (m_motion == Motion::None) return;
    // stop() does not emit finished: the end event is sent here.
    const Motion was = m_motion;
    m_motion = Motion::None;
    m_animation.stop();
    if (was == Motion::Fling) emitEvent(MapEvent::FlingEnd, MapEvent::Fling);
    if (was == Motion::DoubleTapZoom) emitEvent(MapEvent::DoubleTapZoomEnd, MapEvent::DoubleTap);
    if (was == Motion::Fit) emit animationFinished();
}


// ---- Camera helpers ----

void SlippyMap::panBy(const QPointF& screenDelta, MapEvent::Source source) {
    const QPointF worldDelta = rotated(screenDelta, -m_camera.rotation);
    map::Camera c = m_camera;
    c.center = map::unproject(map::project(m_camera.center, m_camera.zoom) - worldDelta, m_camera.zoom);
    setCamera(c, MapEvent::Move, source);
}

map::Camera SlippyMap::zoomedAbout(double newZoom, const QPointF& screenPos) const {
    // The point under `screenPos` stays where it is.
    const map::LatLng anchor = fromScreen(screenPos);
    map::Camera c = m_camera;
    c.zoom = newZoom;
    const QPointF offset = rotated(screenPos - QPointF(width() / 2, height() / 2), -m_camera.rotation);
    c.center = map::unproject(map::project(anchor, newZoom) - offset, newZoom);
    return c;
}

// ---- Pointer gestures (mouse and one finger) ----

void SlippyMap::mousePressEvent(QMouseEvent* e) {
    if (!m_interactive || !m_ready) {
        e->ignore();
        return;
    }
    e->accept();
    if (activeFocusOnTab()) forceActiveFocus(Qt::MouseFocusReason);
    // Inside a pager or a list the map keeps its own drags.
    setKeepMouseGrab(true);
    if (e->button() == Qt::RightButton) {
        stopMotion();
        m_gesture = Gesture::Secondary;
        m_pressPos = e->position();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    pointerPress(e->position(), m_clock.elapsed());
}

void SlippyMap::mouseMoveEvent(QMouseEvent* e) {
    if (!m_interactive) return e->ignore();
    e->accept();
    if (m_gesture == Gesture::Secondary) return;
    pointerMove(e->position(), m_clock.elapsed());
}

void SlippyMap::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_interactive) return e->ignore();
    e->accept();
    setKeepMouseGrab(false);
    if (m_gesture == Gesture::Secondary) {
        m_gesture = Gesture::None;
        if (e->button() == Qt::RightButton && QLineF(e->position(), m_pressPos).length() < dragThreshold()) {
            const map::LatLng p = fromScreen(e->position());
            emitEvent(MapEvent::SecondaryTap, MapEvent::SecondaryTapSource);
            emit secondaryTapped(p.latitude, p.longitude);
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    pointerRelease(e->position(), m_clock.elapsed());
}

void SlippyMap::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click arrives here; it is handled as a press of its own so
    // that double tap and double-tap drag follow one rule.
    if (!m_interactive) return e->ignore();
    e->accept();
    if (e->button() != Qt::LeftButton || m_gesture == Gesture::DoubleTapPressed) return;
    pointerPress(e->position(), m_clock.elapsed());
}

void SlippyMap::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    pointerCancel();
}

void SlippyMap::pointerPress(const QPointF& pos, qint64 timeMs) {
    stopMotion();
    const bool second = m_lastTapOnMap && timeMs - m_lastTapTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        QLineF(pos, m_lastTapPos).length() < dragThreshold() * 2;
    if (second) {
        // The tap it would have been becomes half of this double tap.
        m_tapPending = false;
        m_pendingTap.stop();
    } else {
        firePendingTap();
    }
    m_gesture = second ? Gesture::DoubleTapPressed : Gesture::Pressed;
    m_pressPos = m_lastPos = pos;
    m_pressTime = timeMs;
    m_doubleTapStartZoom = m_camera.zoom;
    m_samples.clear();
    m_samples.push_back({timeMs, pos});
    if (!second) m_longPress.start();
}

void SlippyMap::pointerMove(const QPointF& pos, qint64 timeMs) {
    switch (m_gesture) {
    case Gesture::Pressed:
    case Gesture::LongPressed: // a press held still and then moved is still a drag
        if (QLineF(pos, m_pressPos).length() < dragThreshold()) return;
        m_longPress.stop();
        m_gesture = Gesture::Dragging;
        emitEvent(MapEvent::MoveStart, MapEvent::Drag);
        [[fallthrough]];
    case Gesture::Dragging:
        panBy(pos - m_lastPos, MapEvent::Drag);
        m_lastPos = pos;
        m_samples.push_back({timeMs, pos});
        while (m_samples.size() > 2 && timeMs - m_samples.front().first > 100) m_samples.pop_front();
        return;
    case Gesture::DoubleTapPressed:
        if (QLineF(pos, m_pressPos).length() < dragThreshold()) return;
        m_gesture = Gesture::DoubleTapDragging;
        emitEvent(MapEvent::MoveStart, MapEvent::DoubleTapDrag);
        [[fallthrough]];
    case Gesture::DoubleTapDragging: {
        // Dragging down zooms in, up zooms out, about the centre of the view.
        const double zoom = m_doubleTapStartZoom + (pos.y() - m_pressPos.y()) * kDoubleTapDragZoomPerPixel;
        map::Camera c = m_camera;
        c.zoom = zoom;
        setCamera(c, MapEvent::Move, MapEvent::DoubleTapDrag);
        m_lastPos = pos;
        return;
    }
    default:
        return;
    }
}

void SlippyMap::pointerRelease(const QPointF& pos, qint64 timeMs) {
    m_longPress.stop();
    const Gesture g = m_gesture;
    m_gesture = Gesture::None;
    switch (g) {
    case Gesture::Pressed:
        handleTap(pos);
        return;
    case Gesture::Dragging: {
        emitEvent(MapEvent::MoveEnd, MapEvent::Drag);
        QPointF velocity;
        if (m_samples.size() >= 2 && timeMs - m_samples.back().first <= 50) {
            const auto& first = m_samples.front();
            const double dt = std::max<qint64>(1, timeMs - first.first) / 1000.0;
            velocity = (pos - first.second) / dt;
        }
        startFling(velocity);
        return;
    }
    case Gesture::DoubleTapPressed:
        m_lastTapOnMap = false;
        startDoubleTapZoom(pos);
        return;
    case Gesture::DoubleTapDragging:
        m_lastTapOnMap = false;
        emitEvent(MapEvent::MoveEnd, MapEvent::DoubleTapDrag);
        return;
    default:
        return;
    }
}

void SlippyMap::pointerCancel() {
    m_longPress.stop();
    const Gesture g = m_gesture;
    m_gesture = Gesture::None;
    if (g == Gesture::Dragging) emitEvent(MapEvent::MoveEnd, MapEvent::Drag);
    if (g == Gesture::DoubleTapDragging) emitEvent(MapEvent::MoveEnd, MapEvent::DoubleTapDrag);
    if (g == Gesture::Pinching) pinchEnd();
}

void SlippyMap::onLongPressTimeout() {
    if (m_gesture != Gesture::Pressed) return;
    m_gesture = Gesture::LongPressed;
    const map::LatLng p = fromScreen(m_pressPos);
    emitEvent(MapEvent::LongPress, MapEvent::LongPressSource);
    emit longPressed(p.latitude, p.longitude);
}

void SlippyMap::handleTap(const QPointF& pos) {
    if (tapLayers(pos)) {
        // A tap on a marker belongs to the marker; it never arms a double tap on the map.
        m_lastTapOnMap = false;
        return;
    }
    m_lastTapOnMap = true;
    m_lastTapTime = m_clock.elapsed();
    m_lastTapPos = pos;
    m_pendingTapAt = fromScreen(pos);
    m_tapPending = true;
    m_pendingTap.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void SlippyMap::firePendingTap() {
    if (!m_tapPending) return;
    m_tapPending = false;
    m_pendingTap.stop();
    // Reported: a later press starts afresh rather than completing a double tap.
    m_lastTapOnMap = false;
    emitEvent(MapEvent::Tap, MapEvent::TapSource);
    emit tapped(m_pendingTapAt.latitude, m_pendingTapAt.longitude);
}

namespace {
// The topmost tappable marker or point under `pos` (in the map's coordinates), children before
// their parents, later siblings before earlier ones.
bool tapIn(QQuickItem* item, QQuickItem* map, const QPointF& pos) {
    if (!item->isVisible() || !item->isEnabled()) return false;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        if (auto* marker = qobject_cast<MapMarker*>(child)) {
            if (marker->isVisible() && marker->tappable() && marker->contains(marker->mapFromItem(map, pos))) {
                marker->tap();
                return true;
            }
            continue;
        }
        if (auto* points = qobject_cast<MapPointLayer*>(child)) {
            if (points->isVisible() && points->tapAt(points->mapFromItem(map, pos))) return true;
            continue;
        }
        if (tapIn(child, map, pos)) return true;
    }
    return false;
}
} // namespace

bool SlippyMap::tapLayers(const QPointF& pos) { return tapIn(this, this, pos); }

void SlippyMap::startFling(const QPointF& measured) {
    const double measuredSpeed = std::hypot(measured.x(), measured.y());
    if (measuredSpeed < kFlingMinSpeed) {
        emitEvent(MapEvent::FlingNotStarted, MapEvent::Fling);
        return;
    }
    const double speed = std::min(measuredSpeed, kFlingMaxSpeed);
    const QPointF velocity = measured * (speed / measuredSpeed);
    // Constant deceleration: time v/a, distance v²/2a.
    const double seconds = std::min(1.5, speed / kFlingDeceleration);
    m_flingVelocity = velocity * (seconds / 2.0);
    m_flingDone = {};
    m_motion = Motion::Fling;
    emitEvent(MapEvent::FlingStart, MapEvent::Fling);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setDuration(int(seconds * 1000));
    m_animation.start();
}

void SlippyMap::startDoubleTapZoom(const QPointF& pos) {
    emitEvent(MapEvent::DoubleTapZoomStart, MapEvent::DoubleTap);
    m_motion = Motion::DoubleTapZoom;
    m_animFrom = m_camera;
    m_animTo = m_camera;
    m_animTo.zoom = m_camera.zoom + 1.0;
    m_doubleTapPos = pos;
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setDuration(kDoubleTapZoomMs);
    m_animation.start();
}

// ---- Wheel ----

void SlippyMap::wheelEvent(QWheelEvent* e) {
    if (!m_interactive || !m_ready) return e->ignore();
    e->accept();
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0.0) return;
    stopMotion();
    setCamera(zoomedAbout(m_camera.zoom + notches * kWheelZoomPerNotch, e->position()), MapEvent::ScrollWheelZoom,
              MapEvent::ScrollWheel);
}

// ---- Keys ----

void SlippyMap::keyPressEvent(QKeyEvent* e) {
    if (!m_interactive || !m_ready || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        e->ignore();
        return;
    }
    QPointF pan;
    double zoom = 0;
    switch (e->key()) {
    case Qt::Key_Left: pan = {kKeyPanPixels, 0}; break;
    case Qt::Key_Right: pan = {-kKeyPanPixels, 0}; break;
    case Qt::Key_Up: pan = {0, kKeyPanPixels}; break;
    case Qt::Key_Down: pan = {0, -kKeyPanPixels}; break;
    case Qt::Key_Plus: zoom = 1; break;
    case Qt::Key_Minus: zoom = -1; break;
    default:
        e->ignore();
        return;
    }
    e->accept();
    stopMotion();
    if (zoom != 0) {
        // As the zoom buttons do: one whole level about the centre, a controller move with no
        // end event.
        map::Camera c = m_camera;
        c.zoom += zoom;
        setCamera(c, MapEvent::Move, MapEvent::Controller);
        return;
    }
    // Each press is a short drag of its own, so the map screen's pause follows the last of
    // several (a held arrow key).
    emitEvent(MapEvent::MoveStart, MapEvent::Drag);
    panBy(pan, MapEvent::Drag);
    emitEvent(MapEvent::MoveEnd, MapEvent::Drag);
}

void SlippyMap::focusInEvent(QFocusEvent* e) {
    QQuickItem::focusInEvent(e);
    setVisualFocus(e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                   e->reason() == Qt::ShortcutFocusReason);
}

void SlippyMap::focusOutEvent(QFocusEvent* e) {
    QQuickItem::focusOutEvent(e);
    setVisualFocus(false);
}

void SlippyMap::setVisualFocus(bool on) {
    if (on == m_visualFocus) return;
    m_visualFocus = on;
    emit visualFocusChanged();
}

// ---- Touch: one finger as a pointer, two as pinch zoom, move and rotation ----

void SlippyMap::touchEvent(QTouchEvent* e) {
    if (!m_interactive || !m_ready) return e->ignore();
    e->accept();
    QList<QPointF> active;
    for (const QEventPoint& p : e->points())
        if (p.state() != QEventPoint::Released) active.append(p.position());
    const qint64 now = m_clock.elapsed();
    setKeepTouchGrab(true);

    if (active.size() >= 2) {
        if (m_gesture != Gesture::Pinching) {
            if (m_gesture == Gesture::Dragging) emitEvent(MapEvent::MoveEnd, MapEvent::Drag);
            m_longPress.stop();
            stopMotion();
            m_gesture = Gesture::Pinching;
            pinchUpdate(active, true);
            emitEvent(MapEvent::MoveStart, MapEvent::MultiFinger);
        } else {
            pinchUpdate(active, false);
        }
        return;
    }
    if (m_gesture == Gesture::Pinching) {
        pinchEnd();
        if (active.isEmpty()) setKeepTouchGrab(false);
        return;
    }
    if (e->type() == QEvent::TouchBegin && active.size() == 1) {
        pointerPress(active.first(), now);
    } else if (active.size() == 1) {
        pointerMove(active.first(), now);
    } else if (active.isEmpty()) {
        const auto& pts = e->points();
        pointerRelease(pts.isEmpty() ? m_lastPos : pts.first().position(), now);
        setKeepTouchGrab(false);
    }
    if (e->type() == QEvent::TouchCancel) pointerCancel();
}

void SlippyMap::touchUngrabEvent() {
    setKeepTouchGrab(false);
    pointerCancel();
}

void SlippyMap::pinchUpdate(const QList<QPointF>& points, bool begin) {
    const QPointF a = points.at(0), b = points.at(1);
    const QPointF centre = (a + b) / 2.0;
    const double distance = std::max(1.0, QLineF(a, b).length());
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / kPi;
    if (begin) {
        m_pinchCentre = centre;
        m_pinchDistance = distance;
        m_pinchAngle = angle;
        m_pinchRotated = 0;
        m_rotating = false;
        return;
    }
    double turn = angle - m_pinchAngle;
    while (turn > 180) turn -= 360;
    while (turn < -180) turn += 360;
    m_pinchRotated += turn;
    // Move with the fingers' centre, zoom about it, then rotate about it once past the threshold.
    panBy(centre - m_pinchCentre, MapEvent::MultiFinger);
    setCamera(zoomedAbout(m_camera.zoom + std::log2(distance / m_pinchDistance), centre), MapEvent::Move,
              MapEvent::MultiFinger);
    if (!m_rotating && std::abs(m_pinchRotated) >= kRotateThreshold) {
        m_rotating = true;
        emitEvent(MapEvent::RotateStart, MapEvent::MultiFinger);
        turn = m_pinchRotated;
    }
    if (m_rotating && turn != 0) {
        const map::LatLng anchor = fromScreen(centre);
        map::Camera c = m_camera;
        c.rotation = m_camera.rotation + turn;
        // Keep the point under the fingers' centre in place while turning.
        const QPointF offset = rotated(centre - QPointF(width() / 2, height() / 2), -c.rotation);
        c.center = map::unproject(map::project(anchor, c.zoom) - offset, c.zoom);
        setCamera(c, MapEvent::Rotate, MapEvent::MultiFinger);
    }
    m_pinchCentre = centre;
    m_pinchDistance = distance;
    m_pinchAngle = angle;
}

void SlippyMap::pinchEnd() {
    m_gesture = Gesture::None;
    if (m_rotating) emitEvent(MapEvent::RotateEnd, MapEvent::MultiFinger);
    m_rotating = false;
    emitEvent(MapEvent::MoveEnd, MapEvent::MultiFinger);
}

// ---- Trackpad gestures (pinch and rotation) ----

bool SlippyMap::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture && m_interactive && m_ready) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        const QPointF pos = g->position();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            stopMotion();
            m_nativeGesture = true;
            m_rotating = false;
            emitEvent(MapEvent::MoveStart, MapEvent::MultiFinger);
            break;
        case Qt::ZoomNativeGesture:
            setCamera(zoomedAbout(m_camera.zoom + std::log2(1.0 + g->value()), pos), MapEvent::Move,
                      MapEvent::MultiFinger);
            break;
        case Qt::RotateNativeGesture: {
            if (!m_rotating) {
                m_rotating = true;
                emitEvent(MapEvent::RotateStart, MapEvent::MultiFinger);
            }
            map::Camera c = m_camera;
            c.rotation = m_camera.rotation - g->value();
            setCamera(c, MapEvent::Rotate, MapEvent::MultiFinger);
            break;
        }
        case Qt::EndNativeGesture:
            if (m_nativeGesture) {
                m_nativeGesture = false;
                if (m_rotating) emitEvent(MapEvent::RotateEnd, MapEvent::MultiFinger);
                m_rotating = false;
                emitEvent(MapEvent::MoveEnd, MapEvent::MultiFinger);
            }
            break;
        default:
            break;
        }
        e->accept();
        return true;
    }
    return QQuickItem::event(e);
}

SlippyMap* enclosingMap(const QQuickItem* item) {
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (auto* map = qobject_cast<SlippyMap*>(p)) return map;
    return nullptr;
}

} // namespace tarnwick
