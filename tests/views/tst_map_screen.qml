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
}
