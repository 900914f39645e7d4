import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the Venues tab (My Venues and the catalogue, compact and wide), a catalogue venue's
// page and the first-run prompt, in light and dark, over the stand-in's catalogue. Saved as PNG
// files in the working folder for review; nothing is compared.
TestCase {
    id: testCase
    name: "ScreenshotsVenues"
    width: 1100
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 1100
        height: 760
        Loader { id: loader; anchors.fill: parent }
    }
    Component { id: screenComponent; VenuesScreen {} }
    Component { id: detailComponent; SharedVenueDetailScreen { venuePackage: testCase.shownPackage } }
    // Handed over when the page is made, as the navigator's push does.
    property var shownPackage
    Component { id: promptComponent; FirstRunPrompt {} }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
    }
    function cleanup() {
        loader.sourceComponent = undefined
        for (const p of root.overlayHost.openPopups) p.close()
        VenueFixture.stop()
    }

    // `item`: what to grab; the window's content (with its popup layer) for dialogs.
    function shoot(file, item) {
        mouseMove(root, root.width - 1, root.height - 1)
        wait(1200) // tiles from the stand-in and the lists settle
        let done = false
        let saved = false
        const target = item || root
        verify(target.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function size(w, h) {
        root.width = w
        root.height = h
    }

    // A library of downloaded catalogue venues (one with an update waiting) and a few catches.
    function fillLibrary() {
        VenueFixture.start()
        const ids = ["ie-lough-derg", "ie-lough-corrib", "ie-river-moy", "ie-blessington-lakes", "ie-grand-canal-robertstown", "ie-shannon-estuary"]
        for (const id of ids)
            VenueFixture.download(id)
        VenueFixture.addCatch("c1", 52.92, -8.30)
        VenueFixture.addCatch("c2", 53.4701, -7.4002)
    }

    function shades_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    function test_myVenues(data) {
        Theme.dark = data.dark
        fillLibrary()
        size(420, 760)
        loader.sourceComponent = screenComponent
        loader.item.windowWidth = 420
        tryVerify(function() { return loader.item.model.count === 6 }, 5000)
        shoot("venues_my_compact_" + data.tag + ".png")
        size(1100, 760)
        loader.item.windowWidth = 1100
        loader.item.showFilters = true
        shoot("venues_wide_" + data.tag + ".png")
        // The region menu narrowed by what is typed.
        const menu = findChild(root, "venue_region_dropdown")
        mouseClick(menu)
        keyClick(Qt.Key_O)
        tryVerify(function() { return menu.listOpen })
        shoot("venues_region_menu_" + data.tag + ".png", root.Window.contentItem)
        keyClick(Qt.Key_Escape)
    }
    function test_myVenues_data() { return shades_data() }

    function test_catalogue(data) {
        Theme.dark = data.dark
        VenueFixture.start()
        size(420, 760)
        loader.sourceComponent = screenComponent
        loader.item.windowWidth = 420
        loader.item.tabIndex = 1
        tryVerify(function() { const l = findChild(root, "shared_venues_list"); return l && l.count > 0 }, 5000)
        shoot("venues_catalog_compact_" + data.tag + ".png")
    }
    function test_catalogue_data() { return shades_data() }

    function test_detail(data) {
        Theme.dark = data.dark
        VenueFixture.start()
        VenueFixture.addCatch("near", 52.90, -8.31)
        size(900, 760)
        shownPackage = VenueFixture.package("ie-lough-derg")
        loader.sourceComponent = detailComponent
        shoot("venues_detail_" + data.tag + ".png")
    }
    function test_detail_data() { return shades_data() }

    function test_prompt(data) {
        Theme.dark = data.dark
        VenueFixture.start()
        size(900, 700)
        const prompt = promptComponent.createObject(testCase)
        prompt.maybeShow()
        tryVerify(function() { const d = findChild(root, "first_run_dialog"); return d && d.opened }, 5000)
        tryVerify(function() { return findChild(root, "first_run_dialog")._content.model.previewStatus === "list" }, 5000)
        shoot("venues_first_run_" + data.tag + ".png", root.Window.contentItem)
        prompt.destroy()
    }
    function test_prompt_data() { return shades_data() }
}
