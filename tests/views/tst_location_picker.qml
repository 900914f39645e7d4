import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

// The picker page over a real library: Confirm only with a pin, a tap moves the pin (a double
// click zooms and leaves it), a venue shows its outline but picks nothing, the result reaches
// the caller once.
TestCase {
    id: testCase
    name: "LocationPicker"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        LocationPickerSheet { width: testCase.width; height: testCase.height }
    }

    property var outcome: []
    // The Esc presses the page passed on to its owner.
    property int escapes: 0
    Keys.onEscapePressed: escapes += 1
    QtObject {
        id: sink
        function confirm(lat, lng) { testCase.outcome.push(["confirm", lat, lng]) }
        function cancel() { testCase.outcome.push(["cancel"]) }
    }

    function init() {
        outcome = []
        MapFixture.start({ home_country: "IE" })
        MapFixture.addVenue({ name: "Lough Ree", type: "lake", latitude: 53.5, longitude: -7.98,
                              boundary: [[53.4, -8.05], [53.6, -8.0], [53.55, -7.9]] })
        MapFixture.addVenue({ name: "River Suck", type: "river", latitude: 53.3, longitude: -8.2,
                              boundary: [[53.2, -8.3], [53.4, -8.1]] })
    }
    function cleanup() { MapFixture.stop() }

    function test_confirmNeedsAPinAndGivesIt() {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        const confirm = findChild(page, "picker_confirm")
        verify(!confirm.enabled)
        mouseClick(page.map, 100, 100)
        tryVerify(() => confirm.enabled)
        const first = page.model.pointLatitude
        mouseClick(page.map, 300, 200)
        tryVerify(() => page.model.pointLatitude !== first)
        mouseClick(confirm)
        compare(outcome.length, 1)
        compare(outcome[0][0], "confirm")
        fuzzyCompare(outcome[0][1], page.model.pointLatitude, 1e-12)
        page.destroy()
        wait(0)
        compare(outcome.length, 1)
    }

    function test_leavingGivesNothing() {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        mouseClick(page.map, 100, 100)
        page.destroy()
        tryCompare(testCase, "outcome", [["cancel"]])
    }

    function test_venueSelectionMovesAndOutlines() {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        compare(page.model.venueCompletions("").length, 2)
        compare(page.model.venueCompletions("ree"), ["Lough Ree"])
        page.model.selectVenue("Lough Ree")
        verify(findChild(page, "picker_venue_outline").visible)
        const b = page.map.controller.visibleBounds
        verify(b.south <= 53.4 && b.north >= 53.6 && b.west <= -8.05 && b.east >= -7.9)
        verify(!findChild(page, "picker_confirm").enabled)
        // Two boundary points: the centre at zoom 13 and no outline.
        page.model.selectVenue("River Suck")
        compare(page.map.camera.zoom, 13)
        verify(!findChild(page, "picker_venue_line").visible)
        verify(!findChild(page, "picker_venue_outline").visible)
        // Cleared: the home country's view again; a pin stays.
        mouseClick(page.map, 200, 200)
        tryVerify(() => page.model.hasPoint)
        page.model.selectVenue("")
        compare(page.map.camera.zoom, page.model.defaultZoom)
        verify(page.model.hasPoint)
    }

    function test_doubleClickZoomsAndKeepsThePin() {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        mouseClick(page.map, 100, 100)
        tryVerify(() => page.model.hasPoint)
        const lat = page.model.pointLatitude, lng = page.model.pointLongitude
        const zoom = page.map.camera.zoom
        mouseDoubleClickSequence(page.map, 300, 200)
        tryVerify(() => !page.map.animating && Math.abs(page.map.camera.zoom - (zoom + 1)) < 1e-9)
        wait(Qt.styleHints.mouseDoubleClickInterval + 100)
        compare(page.model.pointLatitude, lat)
        compare(page.model.pointLongitude, lng)
        // A single click there still moves it.
        const there = page.map.controller.fromScreen(300, 200)
        mouseClick(page.map, 300, 200)
        tryVerify(() => page.model.pointLatitude !== lat)
        fuzzyCompare(page.model.pointLatitude, there.latitude, 1e-9)
        fuzzyCompare(page.model.pointLongitude, there.longitude, 1e-9)
    }

    function test_manualEntry() {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        mouseClick(findChild(page, "picker_manual_toggle"))
        const lat = findChild(page, "picker_latitude")
        const lng = findChild(page, "picker_longitude")
        verify(lat.visible)
        lat.forceActiveFocus()
        keyClick(Qt.Key_5)
        keyClick(Qt.Key_A)
        compare(lat.text, "")
        lat.text = "53.25"
        lng.text = "-7.75"
        lng.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(page.model.hasPoint)
        compare(page.model.pointLatitude, 53.25)
        compare(page.map.camera.zoom, 14)
        verify(!lat.visible)
    }

    // The venue search by keys: Down goes onto the first suggestion, shown highlighted; Up and Down
    // move; Enter (or Space) picks the one highlighted; Up from the first and Esc go back to the
    // field, and Esc in the field closes the list and leaves the page.
    function test_suggestionsByKeys_data() {
        return [
            { tag: "Down, Enter", keys: [Qt.Key_Down], pick: Qt.Key_Return, venue: "Lough Ree" },
            { tag: "Down, Down, keypad Enter", keys: [Qt.Key_Down, Qt.Key_Down], pick: Qt.Key_Enter, venue: "River Suck" },
            { tag: "Down, Down, Up, Space", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], pick: Qt.Key_Space, venue: "Lough Ree" }
        ]
    }
    function test_suggestionsByKeys(data) {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        const field = findChild(page, "picker_venue_search")
        const list = findChild(page, "picker_venue_completions")
        mouseClick(field)
        verify(field.activeFocus)
        tryVerify(() => list.count === 2)
        for (const key of data.keys)
            keyClick(key)
        verify(list.activeFocus, "the keys are not in the list")
        const option = list.currentItem
        compare(option.text, data.venue)
        verify(option.current, "the venue the keys are on is not highlighted")
        for (let i = 0; i < list.count; ++i)
            if (list.itemAtIndex(i) !== option) verify(!list.itemAtIndex(i).current)
        keyClick(data.pick)
        compare(page.model.selectedVenueName, data.venue)
        compare(field.text, data.venue)
        tryVerify(() => !list.visible)
        verify(field.activeFocus)
        verify(!page.model.hasPoint)
    }

    function luminance(c) {
        const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The open suggestion list in both themes: a panel of the theme, every venue readable on it.
    function test_suggestionsAreThemed_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_suggestionsAreThemed(data) {
        const wasDark = Theme.dark
        verify(ThemeSwitch.setDark(data.dark), "the theme's blend never ended")
        try {
            const page = createTemporaryObject(pageComponent, testCase, { result: sink })
            tryVerify(() => page.map.ready)
            mouseClick(findChild(page, "picker_venue_search"))
            const list = findChild(page, "picker_venue_completions")
            tryVerify(() => list.visible && list.count === 2)
            const popup = findChild(page, "picker_venue_completion_list")
            verify(popup !== null, "no suggestion list")
            const panel = popup.background.color
            verify(contrast(panel, Theme.onSurface) >= 4.5, "the panel is not of the theme")
            for (let i = 0; i < list.count; ++i) {
                tryVerify(() => list.itemAtIndex(i) !== null, 3000, "venue " + i + " not drawn")
                const ratio = contrast(list.itemAtIndex(i).contentItem.color, panel)
                verify(ratio >= 4.5, "venue " + i + " contrast " + ratio.toFixed(2))
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !list.visible)
        } finally {
            ThemeSwitch.setDark(wasDark)
        }
    }

    // Esc in the search field with the list open closes only the list; the next Esc leaves the
    // page. The same from a suggestion the arrows are on, which hands the keys back to the field.
    function test_escapeClosesTheListFirst_data() {
        return [
            { tag: "in the field, list opened by a click", keys: [] },
            { tag: "in the field, list opened by typing", keys: ["l"] },
            { tag: "in the field, back from the list by Up", keys: [Qt.Key_Down, Qt.Key_Up] },
            { tag: "in the list", keys: [Qt.Key_Down] }
        ]
    }
    function test_escapeClosesTheListFirst(data) {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        const field = findChild(page, "picker_venue_search")
        const list = findChild(page, "picker_venue_completions")
        mouseClick(field)
        tryVerify(() => list.visible && list.count === 2)
        for (const key of data.keys)
            keyClick(key)
        verify(list.visible)
        escapes = 0
        keyClick(Qt.Key_Escape)
        tryVerify(() => !list.visible)
        compare(escapes, 0)
        verify(field.activeFocus)
        compare(outcome.length, 0)
        keyClick(Qt.Key_Escape)
        compare(escapes, 1)
    }

    // The suggestions belong to the search: once the keys move on (Tab to the manual entry's
    // button, Enter to open the Latitude/Longitude row) the list is closed and lies over nothing.
    function test_suggestionsCloseWhenTheKeysMoveOn_data() {
        return [
            { tag: "from the field", keys: [] },
            { tag: "from the list", keys: [Qt.Key_Down] }
        ]
    }
    function test_suggestionsCloseWhenTheKeysMoveOn(data) {
        const page = createTemporaryObject(pageComponent, testCase, { result: sink })
        tryVerify(() => page.map.ready)
        const field = findChild(page, "picker_venue_search")
        const list = findChild(page, "picker_venue_completions")
        const toggle = findChild(page, "picker_manual_toggle")
        field.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => list.visible && list.count === 2)
        for (const key of data.keys)
            keyClick(key)
        toggle.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => !list.visible, 3000, "the suggestions stay open without the keys")
        keyClick(Qt.Key_Return)
        tryVerify(() => findChild(page, "picker_latitude").visible)
        verify(!list.visible)
        keyClick(Qt.Key_Tab)
        verify(findChild(page, "picker_latitude").activeFocus)
        verify(!list.visible)
    }
}
