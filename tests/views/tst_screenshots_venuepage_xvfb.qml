import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the venue page for review, drawn by a real (virtual) X server: a lake with its
// boundary, points of interest and catches, with the update banner, in light and dark, in a
// compact and a wide window; and a river without boundary. Saved as PNG files in the working
// folder (<build>/screenshots); nothing is compared.
TestCase {
    id: testCase
    name: "VenuePageScreenshots"
    width: 1100
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
        StackView {
            id: stack
            anchors.fill: parent
        }
    }

    Component { id: pageComponent; VenueProfileScreen {} }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
        testCase.width = 1100
        testCase.height = 760
    }
    function init() { CatchFixture.start({ map_tiles_enabled: false, has_seen_photo_swipe_hint: true }) }
    function cleanup() {
        stack.clear(StackView.Immediate)
        CatchFixture.stop()
    }

    // `item`: what to draw, the window root by default; the window's content for open popups.
    function shoot(file, item) {
        const target = item || root
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400)
        let done = false
        let saved = false
        verify(target.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function lake() {
        const venue = VenueProfileFixture.addVenue({
            name: "Lough Inch", type: "lake", region: "Donegal", latitude: 55.0705, longitude: -7.5190,
            shared: true, downloaded: true, fishSpecies: ["Brown Trout", "Pike", "Perch"],
            description: "A sheltered lough below the hills, with weed beds along the west shore and a gravel bar at the north end.",
            boundary: [[55.0760, -7.5290], [55.0790, -7.5160], [55.0745, -7.5060], [55.0670, -7.5080],
                       [55.0630, -7.5180], [55.0665, -7.5300]] })
        VenueProfileFixture.addPoi("Lough Inch", { type: "parking", tags: ["parking"], latitude: 55.0785, longitude: -7.5225 })
        VenueProfileFixture.addPoi("Lough Inch", { type: "fishing_spot", tags: ["fishing_spot", "Weed Bed"], latitude: 55.0700, longitude: -7.5260 })
        VenueProfileFixture.addPoi("Lough Inch", { type: "boat_ramp", tags: ["boat_ramp"], latitude: 55.0650, longitude: -7.5120 })
        const photo = CatchFixture.writePhoto("photos/2024/06/pike.jpg", 160, 120, 3)
        CatchFixture.addCatch({ id: "c1", title: "Evening pike", species: "Pike", method: "Lure", bait: "Spinner", weightGrams: 4200,
                                lengthMm: 780, imagePaths: [photo], latitude: 55.0720, longitude: -7.5200, date: "2024-06-12T20:10:00" })
        CatchFixture.addCatch({ id: "c2", title: "Perch on the bar", species: "Perch", method: "Float", weightGrams: 350,
                                imagePaths: [CatchFixture.writePhoto("photos/2024/05/perch.jpg", 160, 120, 7)],
                                latitude: 55.0760, longitude: -7.5150, date: "2024-05-03T09:30:00" })
        return venue
    }

    function open(venue) {
        const page = stack.push(pageComponent, { venue: venue }, StackView.Immediate)
        waitForRendering(page)
        return page
    }

    function test_lake_data() {
        return [
            { tag: "wide_light", dark: false, width: 1100, height: 760 },
            { tag: "wide_dark", dark: true, width: 1100, height: 760 },
            { tag: "compact_light", dark: false, width: 420, height: 840 },
            { tag: "compact_dark", dark: true, width: 420, height: 840 }
        ]
    }
    function test_lake(data) {
        Theme.dark = data.dark
        testCase.width = data.width
        testCase.height = data.height
        const page = open(lake())
        tryVerify(() => page.model.pois.rowCount() === 3)
        shoot("venue_page_lake_" + data.tag + ".png")
        page.model.togglePinPlacing()
        shoot("venue_page_lake_pin_" + data.tag + ".png")
        page.model.togglePinPlacing()
        // The open ⋮ menu, with the keys on its first entry.
        const button = findChild(page, "venue_profile_menu")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryVerify(() => findChild(page, "venue_profile_menu_popup").opened)
        keyClick(Qt.Key_Down)
        shoot("venue_page_menu_" + data.tag + ".png", root.Window.contentItem)
        keyClick(Qt.Key_Escape)
    }

    function test_river_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_river(data) {
        Theme.dark = data.dark
        testCase.width = 1100
        testCase.height = 760
        open(VenueProfileFixture.addVenue({ name: "River Slaney", type: "river", region: "Wexford", latitude: 52.50, longitude: -6.57,
                                     fishSpecies: ["Salmon", "Sea Trout"], description: "" }))
        shoot("venue_page_river_no_boundary_" + data.tag + ".png")
    }
}
