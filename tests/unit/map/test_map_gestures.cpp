// Trackpad gestures on the map in a real offscreen window: a rotation turns the map, a pinch
// zooms about the fingers, and each gesture reports start, moves and end with the multi-finger
// source. (Touch rotation is covered by the view tests; QML cannot make native gestures.)

#include "map/map_controller.h"
#include "map/map_event.h"
#include "map/slippy_map.h"
#include "support/shown_map.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarnwick;

// init() and cleanup() give each test a fresh window and engine. Tests send gestures to the window
// and read the outcome from the map's camera and from the recorded events.
class TestMapGestures : public QObject {
    Q_OBJECT

    QQmlEngine* engine = nullptr;
    std::unique_ptr<QQuickWindow> window;
    SlippyMap* map = nullptr;
    // Type and source of each mapEvent, in the order they were emitted.
    QList<std::pair<int, int>> events;

    // Local and scene position are the same because the event goes to the window itself.
    // sendEvent() delivers before it returns, so a test can check the map straight afterwards.
    void gesture(Qt::NativeGestureType type, const QPointF& pos, double value = 0) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, pos, pos, window->mapToGlobal(pos),
                              value, QPointF());
        QCoreApplication::sendEvent(window.get(), &e);
    }
    QList<int> types() const {
        QList<int> out;
        for (const auto& e : events) out << e.first;
        return out;
    }

private slots:
    void init() {
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/"));
        QCOMPARE(testing::showMap(*engine,
                               "import Tarnwick\nSlippyMap { width: 400; height: 300; initialLatitude: 53.35; "
                               "initialLongitude: -7.5; initialZoom: 9 }",
                               QSize(400, 300), window, map),
                 QString());
        QVERIFY(map->ready());
        // Cleared and connected only after the map is shown, so neither the previous test's events
        // nor those from start-up are counted.
        events.clear();
        connect(map, &SlippyMap::mapEvent, this, [this](int type, int source) { events.append({type, source}); });
    }
    // The window goes first, because its QML items must not outlive the engine that made them.
    void cleanup() {
        window.reset();
        delete engine;
        engine = nullptr;
    }

    void rotationTurnsTheMapWithItsEvents() {
        const QPointF middle(200, 150);
        gesture(Qt::BeginNativeGesture, middle);
        gesture(Qt::RotateNativeGesture, middle, 4);
        gesture(Qt::RotateNativeGesture, middle, 6);
        gesture(Qt::EndNativeGesture, middle);
        // Gesture values are steps that add up: 4 + 6 = 10 degrees. The absolute value leaves the
        // direction of the turn open.
        QCOMPARE(std::abs(map->camera().rotation), 10.0);
        QCOMPARE(types(), (QList<int>{MapEvent::MoveStart, MapEvent::RotateStart, MapEvent::Rotate, MapEvent::Rotate,
                                      MapEvent::RotateEnd, MapEvent::MoveEnd}));
        for (const auto& e : events) QCOMPARE(e.second, int(MapEvent::MultiFinger));
    }

    void pinchZoomsAboutTheFingersWithoutRotating() {
        // Off the centre on purpose: zooming about the middle (200, 150) would double the offset
        // of (-100, -70) and move this place to (0, 10), which the check below would catch.
        const QPointF fingers(100, 80);
        const map::LatLng under = map->fromScreen(fingers);
        gesture(Qt::BeginNativeGesture, fingers);
        gesture(Qt::ZoomNativeGesture, fingers, 1.0); // twice the size: one level
        gesture(Qt::EndNativeGesture, fingers);
        QVERIFY(std::abs(map->camera().zoom - 10.0) < 1e-9);
        const QPointF after = map->toScreen(under);
        QVERIFY(std::abs(after.x() - fingers.x()) < 1e-6 && std::abs(after.y() - fingers.y()) < 1e-6);
        // No rotate events appear, and one zoom step gives exactly one Move.
        QCOMPARE(types(), (QList<int>{MapEvent::MoveStart, MapEvent::Move, MapEvent::MoveEnd}));
    }

    // Input is switched off before the gesture begins, so not even MoveStart may be reported.
    void aMapWithoutInputTakesNoGesture() {
        map->setInteractive(false);
        gesture(Qt::BeginNativeGesture, {200, 150});
        gesture(Qt::RotateNativeGesture, {200, 150}, 10);
        gesture(Qt::EndNativeGesture, {200, 150});
        QCOMPARE(map->camera().rotation, 0.0);
        QVERIFY(events.isEmpty());
    }
};

QTEST_MAIN(TestMapGestures)
#include "test_map_gestures.moc"
