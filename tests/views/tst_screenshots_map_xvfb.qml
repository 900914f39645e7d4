import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the Map tab (tiles from the stand-in), the location picker and the pending photos,
// in light and dark, compact and wide, drawn by a real (virtual) X server; saved as PNG files in
// the working folder. Nothing is compared.
TestCase {
    id: testCase
    name: "MapScreenshots"
    width: 1100
    height: 720
    when: windowShown
    visible: true

    Item {
        id: frame
        width: testCase.width
        height: testCase.height
        WindowRoot {
            id: root
            anchors.fill: parent
            StackView { id: stack; anchors.fill: parent }
        }
    }

    Component { id: mapComponent; MapScreen {} }
    Component { id: pickerComponent; LocationPickerSheet {} }
    Component { id: pendingComponent; PendingPhotosScreen {} }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
        MapFixture.serveTiles()
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
        MapFixture.stop()
    }
    function init() {
        MapFixture.start({ home_country: "IE", map_tiles_enabled: true })
        MapFixture.addVenue({ name: "Lough Ree", type: "lake", latitude: 53.5, longitude: -7.98, region: "Westmeath",
                              species: ["Pike", "Perch", "Bream"],
                              boundary: [[53.4, -8.05], [53.6, -8.0], [53.55, -7.9]] })
        MapFixture.addVenue({ name: "Lough Derg", type: "lake", latitude: 52.95, longitude: -8.3, region: "Tipperary" })
        MapFixture.addVenue({ name: "Lough Derg North", type: "lake", latitude: 52.99, longitude: -8.28, region: "Galway" })
        MapFixture.addVenue({ name: "River Shannon", type: "river", latitude: 53.0, longitude: -8.0, region: "Clare" })
        MapFixture.addVenue({ name: "Grand Canal", type: "canal", latitude: 53.3, longitude: -6.9, region: "Kildare" })
        MapFixture.addVenue({ name: "Blessington", type: "reservoir", latitude: 53.17, longitude: -6.52, region: "Wicklow" })
        for (let i = 0; i < 12; ++i)
            MapFixture.addCatch({ id: "c" + i, title: "Catch " + i, species: i % 2 ? "Pike" : "Perch",
                                  latitude: 53.2 + (i % 4) * 0.12, longitude: -8.2 + Math.floor(i / 4) * 0.35,
                                  imagePaths: ["photos/2024/06/c" + i + ".jpg"], date: "2024-06-01T09:00:00" })
    }
    function cleanup() { stack.clear(StackView.Immediate) }

    // `item`: what to draw, the window root by default; the window's content for open popups.
    function shoot(file, item) {
        const target = item || root
        mouseMove(root, root.width - 1, root.height - 1)
        // Tiles arrive from the stand-in and fade in.
        wait(900)
        let done = false
        let saved = false
        verify(target.grabToImage(function(result) { saved = result.saveToFile(file); done = true }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function shapes_data() {
        return [{ tag: "light_wide", dark: false, w: 1100 }, { tag: "dark_wide", dark: true, w: 1100 },
                { tag: "light_compact", dark: false, w: 420 }, { tag: "dark_compact", dark: true, w: 420 }]
    }

    function test_map(data) {
        Theme.dark = data.dark
        frame.width = data.w
        const screen = stack.push(mapComponent, {}, StackView.Immediate)
        tryVerify(() => screen.map.ready)
        shoot("map_tab_" + data.tag + ".png")
        screen.model.onVenueMarkerTap(screen.model.venueMarkers.indexOfName("Lough Ree"))
        shoot("map_tab_venue_card_" + data.tag + ".png")
        // The keyboard's rings: on a legend entry, then on the card's close button.
        findChild(screen, "legend_river").forceActiveFocus(Qt.TabFocusReason)
        shoot("map_tab_legend_focus_" + data.tag + ".png")
        findChild(screen, "venue_preview_close").forceActiveFocus(Qt.TabFocusReason)
        shoot("map_tab_card_close_focus_" + data.tag + ".png")
        // The Catches chip switched off, over the tiles.
        screen.model.dismissPreview()
        screen.model.catchesShown = false
        shoot("map_tab_catches_off_" + data.tag + ".png")
        screen.model.catchesShown = true
        // The keyboard's ring on a marker.
        screen.map.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Right)
        shoot("map_tab_marker_focus_" + data.tag + ".png")
    }
    function test_map_data() { return shapes_data() }

    function test_picker(data) {
        Theme.dark = data.dark
        frame.width = data.w
        const page = stack.push(pickerComponent, {}, StackView.Immediate)
        tryVerify(() => page.map.ready)
        page.model.selectVenue("Lough Ree")
        mouseClick(page.map, page.map.width / 2, page.map.height / 2)
        mouseClick(findChild(page, "picker_manual_toggle"))
        page.model.applyManualCoordinates("", "-7.5")
        shoot("picker_" + data.tag + ".png")
        // The venue suggestions open under the search.
        const field = findChild(page, "picker_venue_search")
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_L)
        tryVerify(() => findChild(page, "picker_venue_completions").count > 0)
        shoot("picker_suggestions_" + data.tag + ".png", root.Window.contentItem)
        keyClick(Qt.Key_Escape)
    }
    function test_picker_data() { return shapes_data() }

    function test_pending(data) {
        Theme.dark = data.dark
        frame.width = data.w
        const page = stack.push(pendingComponent, {}, StackView.Immediate)
        shoot("pending_empty_" + data.tag + ".png")
    }
    function test_pending_data() { return shapes_data() }
}
