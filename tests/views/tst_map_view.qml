import QtQuick
import QtTest
import Tarnwick

// The map view in a real offscreen window: events of each interaction and controller call,
// marker taps that never reach the map, a tap only once no double tap can follow, a press held
// still and then dragged, the zoom buttons, clustering and spreading, shapes.
TestCase {
    id: testCase
    name: "MapView"
    width: 400
    height: 300
    when: windowShown
    visible: true

    property var events: []
    property var taps: []

    ListModel {
        id: clusterModel
    }

    SlippyMap {
        id: map
        anchors.fill: parent
        initialLatitude: 53.35
        initialLongitude: -7.5
        initialZoom: 7
        onMapEvent: (type, source) => testCase.events.push([type, source])
        onTapped: (lat, lng) => testCase.taps.push([lat, lng])

        MapPolygon {
            id: polygon
            path: [{ latitude: 53.0, longitude: -8.0 }, { latitude: 53.5, longitude: -7.0 }, { latitude: 53.0, longitude: -7.0 }]
            fillColor: "#1e2196f3"
            borderColor: "#2196f3"
            borderWidth: 2
        }
        MapPolyline {
            id: line
            path: [[53.2, -8.2], [53.3, -7.9]]
            lineWidth: 3
        }
        MapCircle {
            id: circle
            latitude: 53.35
            longitude: -7.5
            radiusMetres: 1000
        }
        MapPointLayer {
            id: points
            points: [{ latitude: 53.6, longitude: -7.2 }]
        }
        MapMarker {
            id: marker
            objectName: "test_marker"
            latitude: 53.35
            longitude: -7.5
            width: 20
            height: 20
            Rectangle { anchors.fill: parent; color: "red" }
        }
        MapClusterLayer {
            id: clusters
            model: clusterModel
            delegate: MapMarker {
                required property int index
                objectName: "venue_marker_" + index
                width: 20
                height: 20
                onTapped: testCase.taps.push(["venue", index])
                Rectangle { anchors.fill: parent; color: "green" }
            }
        }
    }
    MapZoomControls {
        id: zoomControls
        mapController: map.controller
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    SignalSpy { id: markerTaps; target: marker; signalName: "tapped" }
    SignalSpy { id: pointTaps; target: points; signalName: "pointTapped" }
    SignalSpy { id: animationEnds; target: map; signalName: "animationFinished" }
    SignalSpy { id: mapEvents; target: map; signalName: "mapEvent" }

    function init() {
        clusterModel.clear()
        map.controller.move(53.35, -7.5, 7)
        tryCompare(map, "animating", false)
        events = []
        taps = []
        markerTaps.clear()
        pointTaps.clear()
        animationEnds.clear()
        mapEvents.clear()
    }

    function types() { return events.map(e => e[0]) }
    // Past the time in which a second press would have made a double tap.
    function waitOutDoubleTap() { wait(Qt.styleHints.mouseDoubleClickInterval + 100) }

    function test_firstLayoutAndControllerMove() {
        verify(map.ready)
        compare(map.controller.camera.zoom, 7)
        map.controller.move(52.0, -6.0, 9.5)
        compare(events.length, 1)
        compare(events[0][0], MapEvent.Move)
        compare(events[0][1], MapEvent.Controller)
        compare(map.camera.latitude, 52.0)
        compare(map.camera.zoom, 9.5)
    }

    function test_zoomButtonsMoveByExactlyOneWithoutEndEvent() {
        map.controller.move(53.35, -7.5, 0.5)
        events = []
        mouseClick(findChild(zoomControls, "map_zoom_out"))
        compare(map.camera.zoom, -0.5)
        mouseClick(findChild(zoomControls, "map_zoom_in"))
        mouseClick(findChild(zoomControls, "map_zoom_in"))
        compare(map.camera.zoom, 1.5)
        map.controller.move(53.35, -7.5, 20)
        mouseClick(findChild(zoomControls, "map_zoom_in"))
        compare(map.camera.zoom, 21)
        verify(types().every(t => t === MapEvent.Move))
        verify(events.every(e => e[1] === MapEvent.Controller))
    }

    // However long the press was held still, moving past the threshold pans the map; a press
    // held long enough is also reported as a long press first.
    function test_pressHeldThenMovedDrags_data() {
        return [
            { tag: "moved at once", hold: 0, longPress: false },
            { tag: "held past a long press", hold: 700, longPress: true },
        ]
    }
    function test_pressHeldThenMovedDrags(data) {
        const before = map.controller.fromScreen(100, 100)
        mousePress(map, 100, 100)
        if (data.hold > 0) wait(data.hold)
        mouseMove(map, 130, 110, 10)
        mouseMove(map, 160, 120, 10)
        mouseRelease(map, 160, 120, Qt.LeftButton, Qt.NoModifier, 400)
        // What was under the press followed the pointer.
        const now = map.controller.toScreen(before.latitude, before.longitude)
        fuzzyCompare(now.x, 160, 0.5)
        fuzzyCompare(now.y, 120, 0.5)
        const t = types()
        compare(t.indexOf(MapEvent.LongPress) >= 0, data.longPress)
        if (data.longPress) verify(t.indexOf(MapEvent.LongPress) < t.indexOf(MapEvent.MoveStart))
        verify(t.indexOf(MapEvent.MoveStart) >= 0)
        verify(t.indexOf(MapEvent.MoveEnd) > t.indexOf(MapEvent.MoveStart))
        waitOutDoubleTap()
        compare(taps.length, 0)
    }

    // A press held still and let go is a long press, not a tap.
    function test_pressHeldStillIsNoTap() {
        const before = map.camera
        mousePress(map, 100, 100)
        wait(700)
        mouseRelease(map, 100, 100)
        waitOutDoubleTap()
        compare(types(), [MapEvent.LongPress])
        compare(taps.length, 0)
        compare(map.camera.latitude, before.latitude)
        compare(map.camera.longitude, before.longitude)
    }

    function test_dragGivesStartMovesEndAndFlingDecision() {
        mousePress(map, 100, 100)
        mouseMove(map, 130, 110, 10)
        mouseMove(map, 160, 120, 10)
        mouseRelease(map, 160, 120, Qt.LeftButton, Qt.NoModifier, 400)
        const t = types()
        compare(t[0], MapEvent.MoveStart)
        compare(events[0][1], MapEvent.Drag)
        verify(t.indexOf(MapEvent.Move) > 0)
        verify(t.indexOf(MapEvent.MoveEnd) > t.indexOf(MapEvent.Move))
        // A slow release after a pause does not fling.
        compare(t[t.length - 1], MapEvent.FlingNotStarted)
        compare(taps.length, 0)
    }

    function test_aFlickOfNearlySimultaneousMovesFlingsNoFartherThanTheFastestFling() {
        // Moves a millisecond apart (a remote desktop, coalesced events) must not fling the
        // camera off the world: the fling's speed is capped at 8000 px/s, whose 1.5 s glide
        // covers 6000 px.
        const start = map.controller.fromScreen(200, 150)
        mousePress(map, 100, 100)
        mouseMove(map, 150, 120, 1)
        mouseMove(map, 250, 150, 1)
        mouseRelease(map, 250, 150, Qt.LeftButton, Qt.NoModifier, 1)
        verify(types().indexOf(MapEvent.FlingStart) >= 0)
        tryVerify(() => types().indexOf(MapEvent.FlingEnd) >= 0, 4000)
        const p = map.controller.toScreen(start.latitude, start.longitude)
        const moved = Math.hypot(p.x - 200, p.y - 150)
        const dragged = Math.hypot(150, 50)
        verify(moved > dragged + 100, "the flick flings on: " + moved)
        verify(moved <= dragged + 6000 + 1, "flung " + moved + " px")
    }

    function test_wheelZoomsAboutCursorWithOneEventKind() {
        const before = map.controller.fromScreen(50, 60)
        mouseWheel(map, 50, 60, 0, 120)
        verify(map.camera.zoom > 7)
        const after = map.controller.fromScreen(50, 60)
        fuzzyCompare(after.latitude, before.latitude, 1e-9)
        fuzzyCompare(after.longitude, before.longitude, 1e-9)
        compare(types(), [MapEvent.ScrollWheelZoom])
    }

    function test_tapOnMapAndOnMarkers() {
        mouseClick(map, 30, 30)
        // Reported once no second press can follow, at the point clicked.
        compare(taps.length, 0)
        tryVerify(() => taps.length === 1)
        compare(types(), [MapEvent.Tap])
        const at = map.controller.fromScreen(30, 30)
        fuzzyCompare(taps[0][0], at.latitude, 1e-9)
        fuzzyCompare(taps[0][1], at.longitude, 1e-9)
        events = []
        // The marker sits at the centre of the view.
        mouseClick(map, 200, 150)
        compare(markerTaps.count, 1)
        compare(taps.length, 1)
        compare(events.length, 0)
        const p = map.controller.toScreen(53.6, -7.2)
        mouseClick(map, p.x, p.y)
        compare(pointTaps.count, 1)
        compare(pointTaps.signalArguments[0][0], 0)
        compare(taps.length, 1)
    }

    function test_doubleTapZoomsInByOne() {
        mouseDoubleClickSequence(map, 60, 60)
        tryCompare(map, "animating", false)
        fuzzyCompare(map.camera.zoom, 8, 1e-9)
        const t = types()
        verify(t.indexOf(MapEvent.DoubleTapZoomStart) >= 0)
        compare(t[t.length - 1], MapEvent.DoubleTapZoomEnd)
        // Neither of its clicks was a tap.
        waitOutDoubleTap()
        compare(taps.length, 0)
        compare(types().indexOf(MapEvent.Tap), -1)
    }

    // Two clicks apart in time or place are two taps, in order; a double click after a tap
    // leaves that tap as it was.
    function test_clicksApartAreTaps() {
        mouseClick(map, 30, 30)
        mouseClick(map, 300, 200)
        tryVerify(() => taps.length === 2)
        const first = map.controller.fromScreen(30, 30)
        fuzzyCompare(taps[0][0], first.latitude, 1e-9)
        mouseDoubleClickSequence(map, 300, 200)
        tryCompare(map, "animating", false)
        waitOutDoubleTap()
        compare(taps.length, 2)
        mouseClick(map, 30, 30)
        waitOutDoubleTap()
        mouseClick(map, 30, 30)
        tryVerify(() => taps.length === 4)
    }

    function test_animatedFitEndsWithoutEndEvent() {
        map.controller.animatedFitPoints([{ latitude: 52.0, longitude: -9.0 }, { latitude: 54.0, longitude: -6.0 }], 20)
        animationEnds.wait(2000)
        verify(events.length > 1)
        verify(events.every(e => e[0] === MapEvent.Move && e[1] === MapEvent.Controller))
        const b = map.controller.visibleBounds
        verify(b.south <= 52.0 && b.north >= 54.0 && b.west <= -9.0 && b.east >= -6.0)
    }

    function test_interactiveFalsePassesInputBelow() {
        map.interactive = false
        mouseClick(map, 30, 30)
        mouseWheel(map, 50, 60, 0, 120)
        compare(events.length, 0)
        compare(taps.length, 0)
        map.interactive = true
    }

    function test_clustersSpreadAndFit() {
        // Three venues at one spot and two far apart: a cluster of three cannot be divided.
        clusterModel.append({ latitude: 53.35, longitude: -7.5 })
        clusterModel.append({ latitude: 53.35, longitude: -7.5 })
        clusterModel.append({ latitude: 53.35, longitude: -7.5 })
        clusterModel.append({ latitude: 53.45, longitude: -7.3 })
        clusterModel.append({ latitude: 53.455, longitude: -7.31 })
        map.controller.move(53.4, -7.4, 9)
        // The clusters are made off the window's thread: shown once they are in.
        tryVerify(() => clusters.level === 9 && findChild(clusters, "marker_cluster_0"))
        const symbol = findChild(clusters, "marker_cluster_0")
        compare(symbol.count, 3)
        verify(!findChild(clusters, "venue_marker_1"))
        const far = findChild(clusters, "marker_cluster_3")
        verify(far)
        compare(far.count, 2)

        const s = symbol.mapToItem(map, symbol.width / 2, symbol.height / 2)
        mouseClick(map, s.x, s.y)
        compare(clusters.spreadCluster, 0)
        for (let i = 0; i < 3; ++i) verify(findChild(clusters, "venue_marker_" + i))
        // Spread markers keep their own taps and keys.
        const spread = findChild(clusters, "venue_marker_2")
        const c = spread.mapToItem(map, spread.width / 2, spread.height / 2)
        mouseClick(map, c.x, c.y)
        compare(taps.length, 1)
        compare(taps[0], ["venue", 2])
        clusters.tapCluster(0)
        compare(clusters.spreadCluster, -1)

        // The pair zooms apart: an animated fit with the outline shown while it runs.
        clusters.tapCluster(3)
        verify(clusters.outlineShown === false) // two points make no outline
        animationEnds.wait(2000)
        verify(map.camera.zoom <= 17)
        tryVerify(() => findChild(clusters, "venue_marker_3") && findChild(clusters, "venue_marker_4"))
    }

    function test_shapesFollowTheCamera() {
        verify(polygon.width > 0)
        const w = polygon.width
        map.controller.move(53.35, -7.5, 8)
        verify(polygon.width > w * 1.5)
        const r7 = circle.radiusPixels
        map.controller.move(53.35, -7.5, 9)
        fuzzyCompare(circle.radiusPixels, r7 * 2, 1e-6)
    }

    // The bulk points are drawn by whichever renderer runs (these tests run the software one),
    // and a pan carries them along.
    function test_pointsAreDrawnWhereTheyStand() {
        function blueAt(x, y) {
            const c = grabImage(map).pixel(Math.round(x), Math.round(y))
            return c.b - c.r > 0.3
        }
        let p = map.controller.toScreen(53.6, -7.2)
        verify(blueAt(p.x, p.y))
        const before = p
        map.controller.move(53.35, -7.0, 7)
        p = map.controller.toScreen(53.6, -7.2)
        verify(Math.abs(p.x - before.x) > 40)
        tryVerify(() => blueAt(p.x, p.y))
        verify(!blueAt(before.x, before.y))
    }

    // Spare markers made between frames carry no key until shown, and then the right one.
    function test_spareMarkersTakeTheirKeyWhenShown() {
        for (let i = 0; i < 6; ++i)
            clusterModel.append({ latitude: 53.35 + 0.008 * (i % 2), longitude: -7.5 + 0.012 * i })
        map.controller.move(53.354, -7.47, 12)
        tryVerify(() => clusters.level === 12)
        compare(clusters.itemCount(), 3) // three pairs
        // The layer makes spares for the next level while the loop is idle.
        tryVerify(() => clusters.children.length >= clusters.itemCount() + 6)
        function keyed() {
            let out = []
            for (let i = 0; i < clusters.children.length; ++i) {
                const c = clusters.children[i]
                if (c.objectName.startsWith("venue_marker_") && c.index >= 0) out.push([c.objectName, c.visible])
            }
            return out
        }
        verify(keyed().every(k => k[1]))
        map.controller.move(53.354, -7.47, 13)
        const shown = keyed()
        compare(shown.length, 6)
        verify(shown.every(k => k[1]))
        for (let i = 0; i < 6; ++i) {
            const m = findChild(clusters, "venue_marker_" + i)
            const p = map.controller.toScreen(53.35 + 0.008 * (i % 2), -7.5 + 0.012 * i)
            const c = m.mapToItem(map, m.width / 2, m.height / 2)
            fuzzyCompare(c.x, p.x, 0.5)
            fuzzyCompare(c.y, p.y, 0.5)
        }
    }

    // Two fingers turning about their middle turn the map about that point; a small turn does not.
    function test_twoFingersTurnTheMap() {
        const seq = touchEvent(map)
        function at(deg, r) {
            const a = deg * Math.PI / 180
            return [[200 - r * Math.cos(a), 150 - r * Math.sin(a)], [200 + r * Math.cos(a), 150 + r * Math.sin(a)]]
        }
        let p = at(0, 60)
        seq.press(0, map, p[0][0], p[0][1]).press(1, map, p[1][0], p[1][1]).commit()
        p = at(3, 60)
        seq.move(0, map, p[0][0], p[0][1]).move(1, map, p[1][0], p[1][1]).commit()
        compare(map.camera.rotation, 0) // below the threshold
        for (let deg = 6; deg <= 30; deg += 6) {
            p = at(deg, 60)
            seq.move(0, map, p[0][0], p[0][1]).move(1, map, p[1][0], p[1][1]).commit()
        }
        seq.release(0, map, p[0][0], p[0][1]).release(1, map, p[1][0], p[1][1]).commit()
        fuzzyCompare(map.camera.rotation, 30, 0.5)
        // The point under the fingers' middle stayed there.
        const c = map.controller.toScreen(53.35, -7.5)
        fuzzyCompare(c.x, 200, 0.5)
        fuzzyCompare(c.y, 150, 0.5)
        const t = types()
        compare(t[0], MapEvent.MoveStart)
        verify(t.indexOf(MapEvent.RotateStart) > 0)
        compare(t.slice(-2), [MapEvent.RotateEnd, MapEvent.MoveEnd])
        verify(events.every(e => e[1] === MapEvent.MultiFinger))

        // And back the other way (which also leaves the camera upright for the other tests).
        p = at(30, 60)
        seq.press(0, map, p[0][0], p[0][1]).press(1, map, p[1][0], p[1][1]).commit()
        for (let deg = 24; deg >= 0; deg -= 6) {
            p = at(deg, 60)
            seq.move(0, map, p[0][0], p[0][1]).move(1, map, p[1][0], p[1][1]).commit()
        }
        seq.release(0, map, p[0][0], p[0][1]).release(1, map, p[1][0], p[1][1]).commit()
        fuzzyCompare(map.camera.rotation, 0, 0.5)
    }
}
