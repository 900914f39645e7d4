import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The venue page over a real library: the map's overlay by boundary and type, the camera it opens
// at, the boundary toggle, pin placing's banner, the markers of catches and points, the tag row,
// the catch filter rows with their "Clear" chip, the details with the badge, and the menu's texts.
TestCase {
    id: testCase
    name: "VenueProfile"
    width: 900
    height: 800
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        VenueProfileScreen { width: 900; height: 800 }
    }

    function init() { CatchFixture.start({ map_tiles_enabled: false }) }
    function cleanup() { CatchFixture.stop() }

    readonly property var lakeBoundary: [[53.00, -7.01], [53.01, -7.01], [53.01, -7.005], [53.00, -7.005]]

    function open(venue) {
        const page = createTemporaryObject(pageComponent, testCase, { venue: venue })
        waitForRendering(page)
        return page
    }
    function child(page, name) { return findChild(page, name) }

    function test_withoutBoundary() {
        const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }))
        verify(child(page, "venue_overlay_circle").visible)
        verify(!child(page, "venue_overlay_polygon").visible)
        verify(child(page, "venue_fetch_boundary").visible)
        verify(!child(page, "venue_boundary_toggle").visible)
        const map = child(page, "venue_map")
        tryVerify(() => map.ready)
        fuzzyCompare(map.camera.zoom, 13, 1e-9)
        fuzzyCompare(map.camera.latitude, 53.2, 1e-9)
        compare(child(page, "venue_catches_empty").text, "No catches recorded near this venue yet.")
        verify(!child(page, "venue_dropdown_row").visible)
        verify(!child(page, "venue_catch_clear_filters").visible)
        verify(!child(page, "venue_poi_tag_row").visible)
        verify(!child(page, "venue_profile_badge").visible)
        // The fit button brings the camera back to the venue at 13.
        map.controller.move(52, -6, 9)
        mouseClick(child(page, "venue_fit_bounds"))
        fuzzyCompare(map.camera.zoom, 13, 1e-9)
        fuzzyCompare(map.camera.longitude, -7.3, 1e-9)
    }

    function test_overlayByType_data() {
        return [
            { tag: "lake: polygon", type: "lake", shape: "venue_overlay_polygon" },
            { tag: "river: line", type: "river", shape: "venue_overlay_line" },
            { tag: "estuary: polygon", type: "estuary", shape: "venue_overlay_polygon" }
        ]
    }
    function test_overlayByType(data) {
        const page = open(VenueProfileFixture.addVenue({ name: "Water", type: data.type, latitude: 53.005, longitude: -7.0075,
                                                  boundary: lakeBoundary }))
        const shape = child(page, data.shape)
        verify(shape.visible)
        verify(!child(page, "venue_overlay_circle").visible)
        verify(!child(page, "venue_fetch_boundary").visible)
        const map = child(page, "venue_map")
        tryVerify(() => map.ready)
        fuzzyCompare(map.camera.zoom, Math.log2(36000), 1e-9)
        const toggle = child(page, "venue_boundary_toggle")
        verify(toggle.visible)
        compare(toggle.iconName, "layers")
        mouseClick(toggle)
        verify(!shape.visible)
        compare(toggle.iconName, "layers_clear")
        mouseClick(toggle)
        verify(shape.visible)
    }

    function test_pinPlacingBanner() {
        const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }))
        const toggle = child(page, "venue_pin_toggle")
        verify(!child(page, "venue_pin_banner").visible)
        compare(toggle.iconName, "add_location")
        mouseClick(toggle)
        verify(child(page, "venue_pin_banner").visible)
        compare(toggle.iconName, "close")
        mouseClick(toggle)
        verify(!child(page, "venue_pin_banner").visible)
    }

    // The pin toggle's tooltip follows pin placing while it is shown, and when the click came
    // before it showed: "Place a pin" never stands over the button that cancels.
    function test_pinToggleTooltipFollowsThePlacing_data() {
        return [{ tag: "shown, then clicked", early: false }, { tag: "clicked before it showed", early: true }]
    }
    function test_pinToggleTooltipFollowsThePlacing(data) {
        const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }))
        const toggle = child(page, "venue_pin_toggle")
        const tip = toggle.ToolTip.toolTip
        mouseMove(toggle, toggle.width / 2, toggle.height / 2)
        if (!data.early)
            tryVerify(function() { return tip.visible && tip.parent === toggle && tip.text === "Place a pin" }, 5000)
        mouseClick(toggle)
        compare(toggle.iconName, "close")
        tryVerify(function() { return tip.visible && tip.parent === toggle }, 5000)
        compare(tip.text, "Stop placing a pin")
        wait(700)
        compare(tip.text, "Stop placing a pin")
        mouseClick(toggle)
        compare(toggle.iconName, "add_location")
        tryCompare(tip, "text", "Place a pin", 2000)
        mouseMove(page, 5, page.height - 5)
        tryVerify(function() { return !tip.visible }, 3000)
    }

    // The month chips lie in a sideways row wider than a narrow page: the wheel and Shift+wheel
    // move it, to its ends and no further.
    function test_monthRowFollowsTheWheel_data() {
        return [{ tag: "wheel", modifiers: Qt.NoModifier }, { tag: "Shift+wheel", modifiers: Qt.ShiftModifier }]
    }
    function test_monthRowFollowsTheWheel(data) {
        const venue = VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 })
        CatchFixture.addCatch({ id: "a", species: "Pike", latitude: 53.201, longitude: -7.3, date: "2024-06-02T10:00:00" })
        const page = createTemporaryObject(pageComponent, testCase, { venue: venue, width: 420 })
        waitForRendering(page)
        const row = child(page, "venue_month_row")
        tryVerify(function() { return row.visible && row.contentWidth > row.width + 100 })
        compare(row.contentX, 0)
        mouseWheel(row, row.width / 2, row.height / 2, 0, -120, Qt.NoButton, data.modifiers)
        tryVerify(function() { return row.contentX > 0 })
        for (let i = 0; i < 60; ++i) mouseWheel(row, row.width / 2, row.height / 2, 0, -120, Qt.NoButton, data.modifiers)
        tryCompare(row, "contentX", row.contentWidth - row.width)
        for (let i = 0; i < 60; ++i) mouseWheel(row, row.width / 2, row.height / 2, 0, 120, Qt.NoButton, data.modifiers)
        tryCompare(row, "contentX", 0)
    }

    function test_catchesAndFilters() {
        const venue = VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3, shared: true, downloaded: true,
                                              region: "Wexford", fishSpecies: ["Pike", "Perch"] })
        CatchFixture.addCatch({ id: "a", title: "June pike", species: "Pike", method: "Lure", weightGrams: 3000,
                                latitude: 53.201, longitude: -7.3, date: "2024-06-02T10:00:00" })
        CatchFixture.addCatch({ id: "b", title: "May perch", species: "Perch", weightGrams: 200,
                                latitude: 53.2, longitude: -7.301, date: "2024-05-02T10:00:00" })
        CatchFixture.addCatch({ id: "far", title: "Far", latitude: 54, longitude: -8, date: "2024-06-02T10:00:00" })
        const page = open(venue)
        compare(child(page, "venue_profile_subtitle").text, "Lake · Wexford")
        compare(child(page, "venue_profile_badge").visible, true)
        verify(child(page, "venue_catch_a") !== null)
        verify(child(page, "venue_catch_b") !== null)
        compare(child(page, "venue_catch_far"), null)
        verify(child(page, "venue_catch_marker_a") !== null)
        verify(child(page, "venue_dropdown_row").visible)
        verify(child(page, "venue_catch_species_dropdown").visible)
        verify(child(page, "venue_catch_method_dropdown").visible)

        mouseClick(child(page, "venue_sort_heaviest"))
        verify(child(page, "venue_sort_heaviest").checked)
        verify(!child(page, "venue_sort_recent").checked)
        verify(!child(page, "venue_catch_clear_filters").visible)

        const june = child(page, "venue_month_6")
        mouseClick(june)
        verify(june.checked)
        mouseClick(june) // a second tap keeps it
        verify(june.checked)
        verify(!child(page, "venue_month_all").checked)
        tryCompare(page.model, "catchCount", 1)
        verify(child(page, "venue_catch_clear_filters").visible)

        mouseClick(child(page, "venue_month_1"))
        compare(child(page, "venue_catches_empty").text, "No catches match the active filters")
        mouseClick(child(page, "venue_catch_clear_filters"))
        compare(page.model.catchCount, 2)
        verify(child(page, "venue_month_all").checked)
        verify(!child(page, "venue_catch_clear_filters").visible)
        verify(child(page, "venue_sort_heaviest").checked) // the sort stays
    }

    // The species menu narrows to the species containing the typed text and filters the catches;
    // "Clear" puts both menus back on their "all" entries.
    function test_catchMenusNarrowWhileTyping() {
        const venue = VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 })
        CatchFixture.addCatch({ id: "a", species: "Pike", method: "Lure", latitude: 53.201, longitude: -7.3, date: "2024-06-02T10:00:00" })
        CatchFixture.addCatch({ id: "b", species: "Perch", method: "Float", latitude: 53.2, longitude: -7.301, date: "2024-05-02T10:00:00" })
        CatchFixture.addCatch({ id: "c", species: "Brown Trout", method: "Fly", latitude: 53.2, longitude: -7.3, date: "2024-04-02T10:00:00" })
        const page = open(venue)
        const species = child(page, "venue_catch_species_dropdown")
        const method = child(page, "venue_catch_method_dropdown")
        compare(species.label, "Species")
        compare(species.text, "All Species")
        compare(method.label, "Method")
        compare(method.text, "All Methods")

        mouseClick(species)
        tryVerify(() => species.listOpen)
        compare(species.shownEntries.length, 4)
        keyClick(Qt.Key_P)
        compare(species.shownEntries.map(e => e.text), ["All Species", "Perch", "Pike"])
        keyClick(Qt.Key_E)
        compare(species.shownEntries.map(e => e.text), ["All Species", "Perch"]) // "Species" holds "pe"
        keyClick(Qt.Key_R)
        compare(species.shownEntries.map(e => e.text), ["Perch"])
        waitForRendering(species.optionList)
        mouseClick(species.optionList.itemAtIndex(0))
        tryCompare(page.model, "catchCount", 1)
        compare(page.model.speciesFilter, "Perch")
        compare(species.text, "Perch")
        verify(child(page, "venue_catch_b") !== null)

        mouseClick(method)
        keyClick(Qt.Key_F); keyClick(Qt.Key_L)
        compare(method.shownEntries.map(e => e.text), ["Float", "Fly"])
        keyClick(Qt.Key_Down); keyClick(Qt.Key_Return)
        compare(page.model.methodFilter, "Fly")
        tryCompare(page.model, "catchCount", 0)

        mouseClick(child(page, "venue_catch_clear_filters"))
        tryCompare(page.model, "catchCount", 3)
        compare(species.text, "All Species")
        compare(method.text, "All Methods")
    }

    function test_pointsAndTagRow() {
        VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 })
        const parking = VenueProfileFixture.addPoi("Inch Pond", { type: "parking", tags: ["parking"], latitude: 53.2005, longitude: -7.3 })
        const wall = VenueProfileFixture.addPoi("Inch Pond", { type: "Dam Wall", tags: ["Dam Wall", "fishing_spot"],
                                                       latitude: 53.199, longitude: -7.301 })
        const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }))
        tryVerify(() => child(page, "venue_poi_marker_" + parking) !== null)
        verify(child(page, "venue_poi_marker_" + wall) !== null)
        verify(child(page, "venue_poi_tag_row").visible)
        const row = child(page, "venue_poi_tag_row")
        // The row's chips, by key, from its delegates.
        function tagChip(tag) {
            for (const d of Array.from(row.contentItem.children))
                if (d.children.length > 0 && d.children[0].objectName === "poi_tag_" + tag) return d.children[0]
            return null
        }
        tryVerify(() => tagChip("Dam Wall") !== null && tagChip("fishing_spot") !== null)
        compare(tagChip("fishing_spot").text, "Fishing Spot")
        compare(tagChip("Dam Wall").text, "Dam Wall")
        const chip = tagChip("parking")
        compare(chip.text, "Parking")
        mouseClick(chip)
        verify(chip.checked)
        tryVerify(() => page.model.pois.rowCount() === 1)
        tryVerify(() => child(page, "venue_poi_marker_" + wall) === null)
        mouseClick(chip)
        verify(!chip.checked)
        tryVerify(() => child(page, "venue_poi_marker_" + wall) !== null)
    }

    // A tag filter never hides a pin without a chip to show it: the filter of a tag whose last pin
    // went is cleared, and a selected tag none of the venue's pins carries keeps its chip.
    function test_aTagFilterNoPinCarriesIsCleared() {
        const parking = VenueProfileFixture.addPoi("Weir Pool", { type: "parking", tags: ["parking"], latitude: 53.2005, longitude: -7.3 })
        const spot = VenueProfileFixture.addPoi("Weir Pool", { type: "fishing_spot", tags: ["fishing_spot"], latitude: 53.199, longitude: -7.301 })
        const page = open(VenueProfileFixture.addVenue({ name: "Weir Pool", latitude: 53.2, longitude: -7.3 }))
        tryVerify(() => child(page, "venue_poi_marker_" + spot) !== null)
        const tags = () => page.model.poiTags.map(t => t.tag)
        page.model.setTagSelected("parking", true)
        tryVerify(() => child(page, "venue_poi_marker_" + spot) === null)

        VenueProfileFixture.removePoi("Weir Pool", parking)
        compare(page.model.selectedPoiTags, [])
        compare(tags(), ["fishing_spot"])
        tryVerify(() => child(page, "venue_poi_marker_" + spot) !== null)
        // A pin placed now is drawn.
        const ramp = VenueProfileFixture.addPoi("Weir Pool", { type: "boat_ramp", tags: ["boat_ramp"], latitude: 53.201, longitude: -7.299 })
        tryVerify(() => child(page, "venue_poi_marker_" + ramp) !== null)

        // Selected elsewhere, a tag this venue's pins lack stays in the row, selected and clearable.
        page.model.setTagSelected("Dam Wall", true)
        compare(tags(), ["Dam Wall", "boat_ramp", "fishing_spot"])
        verify(child(page, "venue_poi_tag_row").visible)
        tryVerify(() => child(page, "venue_poi_marker_" + ramp) === null)
        page.model.setTagSelected("Dam Wall", false)
        compare(tags(), ["boat_ramp", "fishing_spot"])
        tryVerify(() => child(page, "venue_poi_marker_" + ramp) !== null)
    }

    // The tag filter is one for every venue: a tag whose last pin HERE went stays selected while a
    // pin of another venue carries it (its chip stays, so it can be cleared here), and goes when
    // the last pin of any venue carrying it goes.
    function test_aTagAnotherVenuesPinCarriesStays() {
        const here = VenueProfileFixture.addPoi("Weir Pool", { type: "parking", tags: ["parking"], latitude: 53.2005, longitude: -7.3 })
        VenueProfileFixture.addPoi("Weir Pool", { type: "fishing_spot", tags: ["fishing_spot"], latitude: 53.199, longitude: -7.301 })
        const there = VenueProfileFixture.addPoi("Inch Pond", { type: "parking", tags: ["parking", "boat_ramp"], latitude: 53.1, longitude: -7.2 })
        const inch = VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.1, longitude: -7.2 })
        const page = open(VenueProfileFixture.addVenue({ name: "Weir Pool", latitude: 53.2, longitude: -7.3 }))
        page.model.setTagSelected("parking", true)
        tryVerify(() => child(page, "venue_poi_marker_" + here) !== null)

        VenueProfileFixture.removePoi("Weir Pool", here)
        tryVerify(() => child(page, "venue_poi_marker_" + here) === null)
        wait(50)
        compare(page.model.selectedPoiTags, ["parking"])
        compare(page.model.poiTags.map(t => t.tag), ["fishing_spot", "parking"])

        // The other venue's page: its last "parking" pin goes, and with it the filter.
        const other = open(inch)
        tryVerify(() => child(other, "venue_poi_marker_" + there) !== null)
        VenueProfileFixture.removePoi("Inch Pond", there)
        tryCompare(other.model, "selectedPoiTags", [])
        compare(page.model.selectedPoiTags, [])
        compare(page.model.poiTags.map(t => t.tag), ["fishing_spot"])
    }

    // The trip page and the map's card push the page with the venue's id and name.
    function test_openedByIdOrName_data() {
        return [{ tag: "by id", id: "v-inch", name: "" }, { tag: "by name", id: "", name: "Inch Pond" },
                { tag: "unknown id, known name", id: "gone", name: "Inch Pond" }]
    }
    function test_openedByIdOrName(data) {
        VenueProfileFixture.addVenue({ id: "v-inch", name: "Inch Pond", region: "Wexford", latitude: 53.2, longitude: -7.3 })
        const page = createTemporaryObject(pageComponent, testCase, { venueId: data.id, venueName: data.name })
        waitForRendering(page)
        compare(page.model.venueName, "Inch Pond")
        compare(child(page, "venue_profile_subtitle").text, "Lake · Wexford")
    }

    function luminance(c) {
        const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The open ⋮ menu in both themes: its panel in the theme's colours, both entries readable on
    // it (the removal in the error colour) and never cut.
    function test_menuIsThemed_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_menuIsThemed(data) {
        const wasDark = Theme.dark
        verify(ThemeSwitch.setDark(data.dark), "the theme's blend never ended")
        try {
            const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }))
            mouseClick(child(page, "venue_profile_menu"))
            const popup = child(page, "venue_profile_menu_popup")
            tryVerify(() => popup.opened)
            const panel = popup.background.color
            verify(contrast(panel, Theme.onSurface) >= 4.5, "the panel is not of the theme")
            for (const key of ["venue_menu_toggle_hidden", "venue_menu_delete"]) {
                const item = child(page, key)
                const label = child(page, key + "_text")
                verify(label !== null, key + " has no label")
                const ratio = contrast(label.color, panel)
                verify(ratio >= 4.5, key + " contrast " + ratio.toFixed(2))
                verify(item.width >= item.implicitWidth, key + " is cut")
            }
            compare(String(child(page, "venue_menu_delete_text").color), String(Theme.error))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
        } finally {
            ThemeSwitch.setDark(wasDark)
        }
    }

    function test_menuTexts_data() {
        return [{ tag: "shown", hidden: false, text: "Hide Venue" }, { tag: "hidden", hidden: true, text: "Show Venue" }]
    }
    function test_menuTexts(data) {
        const page = open(VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3, hidden: data.hidden }))
        mouseClick(child(page, "venue_profile_menu"))
        const item = child(page, "venue_menu_toggle_hidden")
        tryVerify(() => item.visible)
        compare(item.text, data.text)
        compare(child(page, "venue_menu_delete").text, "Remove from library")
        keyClick(Qt.Key_Escape)
    }
}
