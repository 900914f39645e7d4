import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

// The Map tab over a real library: the pause after end events only, the legend's counts and its
// hide/show toggle, the cards, a tap on the map closing them (a double click does not), the
// whole library when the view holds no venue.
TestCase {
    id: testCase
    name: "MapScreen"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: screenComponent
        MapScreen { width: testCase.width; height: testCase.height }
    }
    SignalSpy { id: openSpy; signalName: "open" }
    // The Esc presses that the screen passed on to its owner.
    property int escapes: 0
    Keys.onEscapePressed: escapes += 1

    function tabTo(screen, target) {
        for (let i = 0; i < 20 && !target.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(target.activeFocus, target.objectName + " never reached by Tab")
    }

    function makeScreen() {
        const screen = createTemporaryObject(screenComponent, testCase)
        tryVerify(() => screen.map.ready)
        // The query after the first frame.
        tryVerify(() => screen.model.viewportQueries === 1)
        return screen
    }

    function init() {
        MapFixture.start({ home_country: "IE" })
    }
    function cleanup() {
        MapFixture.stop()
    }

    function addLibrary() {
        MapFixture.addVenue({ name: "Lough Ree", type: "lake", latitude: 53.5, longitude: -7.98, region: "Westmeath", species: ["Pike", "Perch"] })
        MapFixture.addVenue({ name: "Lough Derg", type: "lake", latitude: 52.95, longitude: -8.3, region: "Tipperary" })
        MapFixture.addVenue({ name: "River Shannon", type: "river", latitude: 53.0, longitude: -8.0, region: "" })
        MapFixture.addVenue({ name: "Royal Canal", type: "canal", latitude: 53.4, longitude: -6.6, region: "Kildare", hidden: true })
    }

    function test_emptyLibrary() {
        const screen = makeScreen()
        const legend = findChild(screen, "venue_type_legend")
        verify(legend.visible)
        compare(screen.model.legend.length, 0)
        compare(findChild(screen, "map_catches_chip").text, "Catches (0)")
        compare(screen.model.venueMarkers.rowCount(), 0)
    }

    function test_pauseFollowsOnlyTheEndEvents() {
        const screen = makeScreen()
        const map = screen.map
        // Wheel and button zooms start no pause.
        mouseWheel(map, 200, 200, 0, 120)
        mouseClick(findChild(screen, "map_zoom_in"))
        wait(400)
        compare(screen.model.viewportQueries, 1)
        // A drag end does, once for several quick ones.
        mouseDrag(map, 300, 300, 60, 20)
        mouseDrag(map, 300, 300, 60, 20)
        tryCompare(screen.model, "viewportQueries", 2)
        wait(350)
        compare(screen.model.viewportQueries, 2)
    }

    function test_legendCountsAndToggle() {
        addLibrary()
        const screen = makeScreen()
        const legend = screen.model.legend
        compare(legend.map(e => e.type), ["lake", "river", "canal"])
        // Hidden venues count in the legend but are not drawn.
        compare(legend[2].count, 1)
        compare(findChild(screen, "legend_lake").children[0].children[1].text, "Lake (2)")
        compare(screen.model.venueMarkers.rowCount(), 3)

        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Derg"))
        verify(findChild(screen, "venue_preview_card").visible)
        compare(screen.model.venueName, "Lough Derg")
        mouseClick(findChild(screen, "legend_lake"))
        compare(screen.model.venueMarkers.rowCount(), 1)
        verify(!findChild(screen, "venue_preview_card").visible)
        compare(screen.model.legend[0].hidden, true)
        compare(screen.model.legend[0].count, 2)
        screen.model.toggleType("lake")
        compare(screen.model.venueMarkers.rowCount(), 3)
        verify(!findChild(screen, "venue_preview_card").visible)
    }

    function test_cardsSwitchAndCloseOnMapTap() {
        addLibrary()
        MapFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", latitude: 53.3, longitude: -7.6,
                              imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T19:00:00" })
        const screen = makeScreen()
        compare(findChild(screen, "map_catches_chip").text, "Catches (1)")
        // A tap on the catch's dot.
        const p = screen.map.controller.toScreen(53.3, -7.6)
        mouseClick(screen.map, p.x, p.y)
        verify(findChild(screen, "catch_preview_card").visible)
        compare(screen.model.catchHeadline, "Pike")
        // Gone from the log meanwhile: the card closes.
        MapFixture.deleteCatch("c1")
        verify(!findChild(screen, "catch_preview_card").visible)
        MapFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", latitude: 53.3, longitude: -7.6,
                              imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T19:00:00" })
        mouseClick(screen.map, p.x + 1, p.y)
        verify(findChild(screen, "catch_preview_card").visible)
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("River Shannon"))
        verify(!findChild(screen, "catch_preview_card").visible)
        verify(findChild(screen, "venue_preview_card").visible)
        compare(screen.model.venueSubtitle, "River \u00B7  \u00B7 0 catches")
        // A tap on the map (away from markers) closes it.
        mouseClick(screen.map, 5, screen.map.height - 5)
        tryVerify(() => !findChild(screen, "venue_preview_card").visible)
        verify(!findChild(screen, "catch_preview_card").visible)
        // Catches hidden: no dot to tap.
        mouseClick(findChild(screen, "map_catches_chip"))
        compare(screen.model.catchesShown, false)
        mouseClick(screen.map, p.x, p.y)
        verify(!findChild(screen, "catch_preview_card").visible)
    }

    // A double click zooms and leaves the open card; a single click then closes it.
    function test_doubleClickKeepsTheCard() {
        addLibrary()
        const screen = makeScreen()
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("River Shannon"))
        const card = findChild(screen, "venue_preview_card")
        verify(card.visible)
        const zoom = screen.map.camera.zoom
        mouseDoubleClickSequence(screen.map, 5, screen.map.height - 5)
        tryVerify(() => !screen.map.animating && Math.abs(screen.map.camera.zoom - (zoom + 1)) < 1e-9)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        verify(card.visible)
        compare(screen.model.venueName, "River Shannon")
        mouseClick(screen.map, 5, screen.map.height - 5)
        tryVerify(() => !card.visible)
    }

    function test_panToEmptyAreaDrawsTheWholeLibrary() {
        addLibrary()
        const screen = makeScreen()
        tryVerify(() => MapFixture.viewportVenueCount() > 0)
        compare(screen.model.venueMarkers.rowCount(), 3)
        // Close in on Lough Ree: only the venues in view are drawn.
        screen.map.controller.move(53.5, -7.98, 12)
        screen.model.fetchViewportVenues()
        tryVerify(() => screen.model.venueMarkers.rowCount() === 1)
        // Far out at sea: nothing in view, so the whole library is drawn again.
        screen.map.controller.move(30.0, -40.0, 9)
        screen.model.fetchViewportVenues()
        tryVerify(() => MapFixture.viewportVenueCount() === 0)
        tryVerify(() => screen.model.venueMarkers.rowCount() === 3)
    }

    // Tiles from the stand-in are drawn (by the software renderer these tests run) and follow a pan
    // into tiles not yet loaded.
    function test_tilesDrawnAndFollowAPan() {
        MapFixture.stop()
        MapFixture.serveTiles()
        MapFixture.start({ home_country: "IE", map_tiles_enabled: true })
        const screen = makeScreen()
        const map = screen.map
        function tiledAt(x, y) {
            const c = grabImage(map).pixel(x, y)
            const ground = 0xE0 / 255
            return Math.abs(c.r - ground) + Math.abs(c.g - ground) + Math.abs(c.b - ground) > 0.05
        }
        tryVerify(() => tiledAt(map.width / 2, map.height / 2), 5000)
        mouseDrag(map, map.width / 2, map.height / 2, -map.width / 2 + 20, -map.height / 2 + 20)
        tryVerify(() => tiledAt(map.width - 30, map.height - 30) && tiledAt(map.width / 2, map.height / 2), 5000)
    }

    // The legend's toggles, the cards' open and close and the map itself by keys: Tab reaches each
    // with its ring, Enter or Space presses it, Esc closes an open card.
    function test_legendAndCardsByKeys() {
        addLibrary()
        const screen = makeScreen()
        const map = screen.map
        screen.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(map.activeFocus, "Tab does not reach the map")
        verify(map.visualFocus)
        const lake = findChild(screen, "legend_lake")
        keyClick(Qt.Key_Tab)
        verify(lake.activeFocus, "Tab does not reach the legend")
        verify(findChild(lake, "focus_ring").visible)
        keyClick(Qt.Key_Return)
        compare(screen.model.legend[0].hidden, true)
        keyClick(Qt.Key_Space)
        compare(screen.model.legend[0].hidden, false)
        keyClick(Qt.Key_Tab)
        verify(findChild(screen, "legend_river").activeFocus)
        keyClick(Qt.Key_Enter)
        compare(screen.model.legend[1].hidden, true)
        keyClick(Qt.Key_Enter)
        // The zoom buttons take Enter too.
        const zoom = map.camera.zoom
        tabTo(screen, findChild(screen, "map_zoom_in"))
        keyClick(Qt.Key_Return)
        fuzzyCompare(map.camera.zoom, zoom + 1, 1e-9)

        // An open card: the card opens its venue, its close button closes it and gives the map the keys.
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Derg"))
        const card = findChild(screen, "venue_preview_card")
        verify(card.visible)
        openSpy.target = card
        openSpy.clear()
        tabTo(screen, card)
        verify(findChild(card, "focus_ring").visible)
        keyClick(Qt.Key_Return)
        compare(openSpy.count, 1)
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Derg"))
        const close = findChild(screen, "venue_preview_close")
        tabTo(screen, close)
        keyClick(Qt.Key_Return)
        verify(!card.visible)
        verify(map.activeFocus)
        openSpy.target = null

        // Esc closes the open card, wherever the keys are on the screen, and nothing else.
        MapFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", latitude: 53.3, longitude: -7.6,
                              imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T19:00:00" })
        screen.model.onCatchMarkerTap(0)
        const catchCard = findChild(screen, "catch_preview_card")
        verify(catchCard.visible)
        escapes = 0
        keyClick(Qt.Key_Escape)
        verify(!catchCard.visible)
        compare(escapes, 0)
        tabTo(screen, findChild(screen, "catch_preview_close"))
        keyClick(Qt.Key_Escape)
        verify(!catchCard.visible)
        verify(map.activeFocus)
        // With no card open Esc goes on to the page's owner.
        keyClick(Qt.Key_Escape)
        compare(escapes, 1)
    }

    // With the map focused the arrows pan it (one whole move each, so the pause follows) and + and
    // − zoom it by one level as the zoom buttons do (no pause).
    function test_arrowsPanAndPlusMinusZoom_data() {
        return [
            { tag: "Left", key: Qt.Key_Left, dLng: -1, dLat: 0, dZoom: 0 },
            { tag: "Right", key: Qt.Key_Right, dLng: 1, dLat: 0, dZoom: 0 },
            { tag: "Up", key: Qt.Key_Up, dLng: 0, dLat: 1, dZoom: 0 },
            { tag: "Down", key: Qt.Key_Down, dLng: 0, dLat: -1, dZoom: 0 },
            { tag: "plus", key: Qt.Key_Plus, dLng: 0, dLat: 0, dZoom: 1 },
            { tag: "equals (plus without Shift)", key: Qt.Key_Equal, dLng: 0, dLat: 0, dZoom: 1 },
            { tag: "minus", key: Qt.Key_Minus, dLng: 0, dLat: 0, dZoom: -1 }
        ]
    }
    function test_arrowsPanAndPlusMinusZoom(data) {
        const screen = makeScreen()
        const map = screen.map
        mouseClick(map, 5, 5)
        verify(map.activeFocus, "a click does not give the map the keys")
        verify(!map.visualFocus)
        tryVerify(() => screen.model.viewportQueries === 1)
        wait(300)
        const before = map.camera
        keyClick(data.key)
        const after = map.camera
        compare(Math.sign(Math.round((after.longitude - before.longitude) * 1e6)), data.dLng)
        compare(Math.sign(Math.round((after.latitude - before.latitude) * 1e6)), data.dLat)
        fuzzyCompare(after.zoom - before.zoom, data.dZoom, 1e-9)
        if (data.dZoom === 0) tryCompare(screen.model, "viewportQueries", 2)
        wait(350)
        compare(screen.model.viewportQueries, data.dZoom === 0 ? 2 : 1)
    }
}
