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
    // The Esc presses the screen passed on to its owner.
    property int escapes: 0
    Keys.onEscapePressed: escapes += 1

    function tabTo(target) {
        for (let i = 0; i < 20 && !target.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(target.activeFocus, target.objectName + " never reached by Tab")
        verify(findChild(target, "focus_ring").visible, "no focus ring on " + target.objectName)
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
        openSpy.target = null
        if (frameWatch) testCase.Window.window.frameSwapped.disconnect(frameWatch)
        frameWatch = null
        MapFixture.stop()
    }
    // A test's handler of every frame drawn, dropped after it.
    property var frameWatch: null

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

    // The venue markers drawn now: their items on the map, in view, with the row each stands for.
    function shownVenueItems(screen) {
        const layer = findChild(screen, "map_venue_clusters")
        const out = []
        if (!layer) return out
        for (let i = 0; i < layer.children.length; ++i) {
            const m = layer.children[i]
            if (!m.visible || m.x + m.width < 0 || m.y + m.height < 0 || m.x > layer.width || m.y > layer.height) continue
            if (m.objectName.startsWith("venue_marker_") || m.objectName.startsWith("marker_cluster_")) out.push(m)
        }
        return out
    }

    // Each pan's fetch of the venues in view keeps the markers on screen: a fetch that finds the
    // venues already drawn changes nothing, one that finds others leaves the markers shown until
    // their clusters are in, and every marker's key and tap then name the venue it shows.
    function test_aPanKeepsTheVenueMarkers() {
        // A row of lakes along the country, a few of them in each view at zoom 9.
        for (let i = 0; i < 24; ++i)
            MapFixture.addVenue({ name: "Lough " + String(i).padStart(2, "0"), type: i % 3 === 0 ? "river" : "lake",
                                  latitude: 53.2 + (i % 4) * 0.05, longitude: -9.6 + i * 0.15 })
        const screen = makeScreen()
        const markers = screen.model.venueMarkers
        const layer = findChild(screen, "map_venue_clusters")
        screen.map.controller.move(53.3, -9.6, 9)
        tryVerify(() => shownVenueItems(screen).length > 0 && layer.level === 9)
        let resets = 0
        const shownAtReset = []
        const onReset = () => { ++resets; shownAtReset.push(shownVenueItems(screen).length) }
        markers.modelReset.connect(onReset)
        const emptyFrames = []
        frameWatch = () => { if (shownVenueItems(screen).length === 0) emptyFrames.push(screen.map.camera.longitude) }
        testCase.Window.window.frameSwapped.connect(frameWatch)

        let queries = MapFixture.viewportCalls()
        function fetch() {
            screen.model.fetchViewportVenues()
            tryVerify(() => MapFixture.viewportCalls() > queries)
            queries = MapFixture.viewportCalls()
            wait(50)
        }
        for (const lng of [-9.2, -8.6, -8.0, -7.4, -6.9]) {
            screen.map.controller.move(53.3, lng, 9)
            fetch()
            tryVerify(() => layer.level === 9)
        }
        verify(resets >= 4, "fetches that found other venues: " + resets)
        compare(shownAtReset.filter(n => n === 0).length, 0, "markers shown at each reset: " + shownAtReset)
        compare(emptyFrames.length, 0, "frames without a venue marker at " + emptyFrames)

        // The same venues found again (new records of them): no reset, the markers stay.
        const items = shownVenueItems(screen)
        const before = resets
        fetch()
        compare(resets, before)
        const after = shownVenueItems(screen)
        compare(after.length, items.length)
        verify(after.every((m, i) => m === items[i]), "the same items")

        // Every single marker's key names the row of the venue it shows.
        const singles = shownVenueItems(screen).filter(m => m.objectName.startsWith("venue_marker_"))
        verify(singles.length > 0)
        for (const m of singles) {
            compare(m.objectName, "venue_marker_" + m.index)
            compare(markers.indexOfName(m.markerData.name), m.index)
        }
        markers.modelReset.disconnect(onReset)
    }

    // From zoom 20 or more (every marker its own item) out to a level not made yet, the items shown
    // stay as they are until its clusters are in: never one item per marker of the wider view.
    function test_zoomOutFromTwentyKeepsTheItemsShown() {
        // 64 ponds a few metres apart: one or two in view at zoom 20.5, one cluster at 12.5.
        for (let i = 0; i < 64; ++i)
            MapFixture.addVenue({ name: "Pond " + i, latitude: 53.4 + Math.floor(i / 8) * 0.0005,
                                  longitude: -7.9 + (i % 8) * 0.0005 })
        const screen = makeScreen()
        const layer = findChild(screen, "map_venue_clusters")
        screen.map.controller.move(53.4, -7.9, 20.5)
        tryVerify(() => layer.level === -1 && layer.itemCount() > 0)
        const shown = layer.itemCount()
        verify(shown < 10, "items at zoom 20.5: " + shown)

        screen.map.controller.move(53.4017, -7.8983, 12.5)
        verify(layer.itemCount() <= shown, "items before level 12 is in: " + layer.itemCount())
        compare(layer.level, -1)
        tryVerify(() => layer.level === 12)
        compare(layer.itemCount(), 1)
        compare(shownVenueItems(screen)[0].objectName, "marker_cluster_0")
        compare(shownVenueItems(screen)[0].count, 64)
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

    // The legend's toggles by keys: Tab reaches the map and then each entry with its ring; Enter
    // or Space toggles the type.
    function test_legendByKeys() {
        addLibrary()
        const screen = makeScreen()
        const map = screen.map
        // The key stop on the markers is there once the markers in view are known.
        const layer = findChild(screen, "map_venue_clusters")
        tryVerify(() => layer.shownItems().length > 0, 5000, "no markers in view")
        screen.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(map.activeFocus, "Tab does not reach the map")
        verify(map.visualFocus)
        const lake = findChild(screen, "legend_lake")
        // The markers in view come next, then the legend.
        keyClick(Qt.Key_Tab)
        verify(findChild(screen, "map_marker_keys").activeFocus, "Tab does not reach the markers")
        keyClick(Qt.Key_Tab)
        verify(lake.activeFocus, "Tab does not reach the legend")
        verify(findChild(lake, "focus_ring").visible)
        keyClick(Qt.Key_Return)
        compare(screen.model.legend[0].hidden, true)
        // The entry keeps the keys and its ring.
        verify(lake.activeFocus)
        verify(findChild(lake, "focus_ring").visible)
        keyClick(Qt.Key_Space)
        compare(screen.model.legend[0].hidden, false)
        keyClick(Qt.Key_Tab)
        const river = findChild(screen, "legend_river")
        verify(river.activeFocus)
        verify(findChild(river, "focus_ring").visible)
        keyClick(Qt.Key_Enter)
        compare(screen.model.legend[1].hidden, true)
        compare(screen.model.venueMarkers.rowCount(), 2)
        // A held key toggles once.
        KeyEvents.hold(river, Qt.Key_Return, 5)
        compare(screen.model.legend[1].hidden, false)
        compare(screen.model.venueMarkers.rowCount(), 3)
    }

    // An open card by keys: Tab reaches the card and its close button with their rings; Enter or
    // Space opens or closes it; a card closed from the keys hands them to the map.
    function test_cardsByKeys_data() {
        return [
            { tag: "venue, open by Return", card: "venue_preview_card", target: "venue_preview_card", key: Qt.Key_Return },
            { tag: "venue, open by Space", card: "venue_preview_card", target: "venue_preview_card", key: Qt.Key_Space },
            { tag: "venue, close by Enter", card: "venue_preview_card", target: "venue_preview_close", key: Qt.Key_Enter },
            { tag: "catch, open by Return", card: "catch_preview_card", target: "catch_preview_card", key: Qt.Key_Return },
            { tag: "catch, close by Space", card: "catch_preview_card", target: "catch_preview_close", key: Qt.Key_Space }
        ]
    }
    function test_cardsByKeys(data) {
        addLibrary()
        MapFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", latitude: 53.3, longitude: -7.6,
                              imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T19:00:00" })
        const screen = makeScreen()
        if (data.card === "venue_preview_card")
            screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Derg"))
        else
            screen.model.onCatchMarkerTap(0)
        const card = findChild(screen, data.card)
        verify(card.visible)
        openSpy.target = card
        openSpy.clear()
        screen.forceActiveFocus()
        tabTo(findChild(screen, data.target))
        keyClick(data.key)
        const opening = data.target === data.card
        compare(openSpy.count, opening ? 1 : 0)
        verify(!card.visible)
        if (!opening) verify(screen.map.activeFocus && screen.map.visualFocus, "the keys did not go to the map")
    }

    // Tab from the map steps onto the markers in view, left to right, with a ring on the one the
    // keys are on; the arrows go on to the next, Enter opens its card with the keys, and Esc
    // closes the card and gives the keys back to the marker. Tab then goes on to the legend.
    function test_markersByKeys() {
        addLibrary()
        MapFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", latitude: 53.3, longitude: -7.6,
                              imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T19:00:00" })
        const screen = makeScreen()
        const keys = findChild(screen, "map_marker_keys")
        const ring = findChild(screen, "map_marker_ring")
        // Close enough that no venue is in a cluster.
        screen.map.controller.move(53.2, -8.1, 9)
        const layer = findChild(screen, "map_venue_clusters")
        tryVerify(() => layer.shownItems().length === 3 && !layer.shownItems().some(i => i.cluster), 3000)
        screen.map.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(keys.activeFocus, "Tab from the map does not reach the markers")
        // The three shown venues (the hidden canal is not drawn) and the catch, left to right.
        const markers = keys.markers
        compare(markers.length, 4)
        for (let i = 1; i < markers.length; ++i) verify(markers[i].x >= markers[i - 1].x)
        compare(markers[0].kind, "venue")
        compare(markers[0].index, screen.model.venueMarkers.indexOfName("Lough Derg"))
        compare(markers[3].kind, "catch")
        verify(ring.visible)
        const first = screen.map.controller.toScreen(52.95, -8.3)
        fuzzyCompare(ring.x + ring.width / 2, first.x, 0.5)
        fuzzyCompare(ring.y + ring.height / 2, first.y, 0.5)

        // Left from the first goes round to the catch; Enter opens its card, which takes the keys.
        keyClick(Qt.Key_Left)
        compare(keys.current, 3)
        keyClick(Qt.Key_Return)
        const catchCard = findChild(screen, "catch_preview_card")
        verify(catchCard.visible)
        compare(screen.model.catchHeadline, "Pike")
        verify(catchCard.activeFocus && catchCard.visualFocus, "the card did not take the keys")
        keyClick(Qt.Key_Escape)
        verify(!catchCard.visible)
        verify(keys.activeFocus, "the keys did not go back to the marker")
        verify(ring.visible)
        compare(keys.current, 3)

        // Right goes round to Lough Derg; Enter opens its card, and Enter there its page.
        keyClick(Qt.Key_Right)
        compare(keys.current, 0)
        keyClick(Qt.Key_Space)
        const venueCard = findChild(screen, "venue_preview_card")
        verify(venueCard.visible)
        compare(screen.model.venueName, "Lough Derg")
        openSpy.target = venueCard
        openSpy.clear()
        keyClick(Qt.Key_Return)
        compare(openSpy.count, 1)
        screen.model.dismissPreview()

        keys.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(findChild(screen, "legend_lake").activeFocus, "Tab from the markers does not go on to the legend")
        verify(!ring.visible)
    }

    function luminance(c) {
        const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The Catches chip switched off stands on the theme's surface, not on the map's tiles: its
    // text is readable in both themes.
    function test_catchesChipOffIsReadable_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_catchesChipOffIsReadable(data) {
        const wasDark = Theme.dark
        verify(ThemeSwitch.setDark(data.dark), "the theme's blend never ended")
        try {
            const screen = makeScreen()
            const chip = findChild(screen, "map_catches_chip")
            mouseClick(chip)
            compare(screen.model.catchesShown, false)
            const ground = chip.background.color
            verify(ground.a > 0.9, "the chip lets the map show through")
            const ratio = contrast(chip._foreground, ground)
            verify(ratio >= 4.5, "contrast " + ratio.toFixed(2))
        } finally {
            ThemeSwitch.setDark(wasDark)
        }
    }

    // Far out the venues lie in one cluster symbol: the keys stand on it, and Enter opens it as a
    // tap does, zooming in.
    function test_clusterByKeys() {
        addLibrary()
        const screen = makeScreen()
        screen.map.controller.move(53.2, -8.1, 5)
        const layer = findChild(screen, "map_venue_clusters")
        tryVerify(() => layer.shownItems().length === 1 && layer.shownItems()[0].cluster, 3000)
        const keys = findChild(screen, "map_marker_keys")
        keys.forceActiveFocus(Qt.TabFocusReason)
        compare(keys.markers.length, 1)
        compare(keys.currentMarker.kind, "cluster")
        const zoom = screen.map.zoom
        keyClick(Qt.Key_Return)
        tryVerify(() => screen.map.zoom > zoom + 1, 3000, "Enter did not open the cluster")
        verify(keys.activeFocus)
    }

    // With no marker in view, Tab passes from the map straight on, both ways.
    function test_noMarkersNoStop() {
        const screen = makeScreen()
        const keys = findChild(screen, "map_marker_keys")
        screen.map.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(!keys.activeFocus)
        verify(!screen.map.activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(screen.map.activeFocus, "Shift+Tab does not go back to the map")
    }

    // Esc closes an open card wherever the keys are on the screen, and only the card; with no
    // card open it goes on to the page's owner.
    function test_escapeClosesOnlyTheCard_data() {
        return [
            { tag: "keys on the page", focus: "" },
            { tag: "keys on the map", focus: "map_screen_map" },
            { tag: "keys on the legend", focus: "legend_lake" },
            { tag: "keys on the card", focus: "venue_preview_card" },
            { tag: "keys on the close button", focus: "venue_preview_close" }
        ]
    }
    function test_escapeClosesOnlyTheCard(data) {
        addLibrary()
        const screen = makeScreen()
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Derg"))
        const card = findChild(screen, "venue_preview_card")
        verify(card.visible)
        if (data.focus === "") screen.forceActiveFocus()
        else findChild(screen, data.focus).forceActiveFocus(Qt.TabFocusReason)
        escapes = 0
        keyClick(Qt.Key_Escape)
        verify(!card.visible)
        compare(escapes, 0)
        verify(screen.activeFocus, "the keys left the screen")
        keyClick(Qt.Key_Escape)
        compare(escapes, 1)
    }

    // With the map focused (a click or Tab), the arrows pan it, each press a move whose end
    // starts the pause; + and − zoom by one level as the zoom buttons do, without a query.
    function test_arrowsPanAndPlusMinusZoom_data() {
        return [
            { tag: "Left", key: Qt.Key_Left, dLng: -1, dLat: 0, dZoom: 0 },
            { tag: "Right", key: Qt.Key_Right, dLng: 1, dLat: 0, dZoom: 0 },
            { tag: "Up", key: Qt.Key_Up, dLng: 0, dLat: 1, dZoom: 0 },
            { tag: "Down", key: Qt.Key_Down, dLng: 0, dLat: -1, dZoom: 0 },
            { tag: "plus", key: Qt.Key_Plus, dLng: 0, dLat: 0, dZoom: 1 },
            { tag: "minus", key: Qt.Key_Minus, dLng: 0, dLat: 0, dZoom: -1 },
            { tag: "Left, focus by Tab", key: Qt.Key_Left, dLng: -1, dLat: 0, dZoom: 0, tab: true }
        ]
    }
    function test_arrowsPanAndPlusMinusZoom(data) {
        const screen = makeScreen()
        const map = screen.map
        if (data.tab) {
            screen.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(map.visualFocus)
        } else {
            mouseClick(map, 5, 5)
            verify(!map.visualFocus, "a click shows the ring")
        }
        verify(map.activeFocus, "the map has not the keys")
        wait(300)
        compare(screen.model.viewportQueries, 1)
        const before = { latitude: map.camera.latitude, longitude: map.camera.longitude, zoom: map.camera.zoom }
        keyClick(data.key)
        compare(Math.sign(Math.round((map.camera.longitude - before.longitude) * 1e6)), data.dLng)
        compare(Math.sign(Math.round((map.camera.latitude - before.latitude) * 1e6)), data.dLat)
        fuzzyCompare(map.camera.zoom - before.zoom, data.dZoom, 1e-9)
        if (data.dZoom === 0) tryCompare(screen.model, "viewportQueries", 2)
        wait(350)
        compare(screen.model.viewportQueries, data.dZoom === 0 ? 2 : 1)
    }

    // The zoom buttons, reached by the keys, press on Enter as on Space.
    function test_zoomButtonsByKeys_data() {
        return [
            { tag: "in, Return", button: "map_zoom_in", key: Qt.Key_Return, dZoom: 1 },
            { tag: "in, Space", button: "map_zoom_in", key: Qt.Key_Space, dZoom: 1 },
            { tag: "out, keypad Enter", button: "map_zoom_out", key: Qt.Key_Enter, dZoom: -1 }
        ]
    }
    function test_zoomButtonsByKeys(data) {
        const screen = makeScreen()
        const map = screen.map
        const button = findChild(screen, data.button)
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        const zoom = map.camera.zoom
        keyClick(data.key)
        tryVerify(() => Math.abs(map.camera.zoom - (zoom + data.dZoom)) < 1e-9)
    }
}
