import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Enter presses what Space presses on the real screens: the shell's destinations (rail and bar),
// the filter sheet's chips, the settings' rows and the closed Theme drop-down; a held key presses
// once.
TestCase {
    id: testCase
    name: "KeyboardControls"
    width: 1000
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }
    Component { id: shellComponent; AppShell { anchors.fill: parent } }
    Component { id: tripsComponent; FishingTripsScreen { anchors.fill: parent } }
    Component { id: settingsComponent; SettingsScreen { anchors.fill: parent } }
    SignalSpy { id: clickSpy; signalName: "clicked" }

    // Catches in 2023 and 2024.
    function openJournal() {
        JournalFixture.open("2024-05-20T12:00")
        JournalFixture.addCatch("a1", "2024-05-02T09:00", "Pike", 7000, 900)
        JournalFixture.addCatch("c1", "2023-08-05T09:00", "Perch", 500)
    }
    function cleanup() {
        clickSpy.target = null
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        JournalFixture.close()
        VenueFixture.stop()
    }

    // findChild that also walks the content of flickables and popups.
    function find(item, name) {
        const direct = findChild(item, name)
        if (direct) return direct
        const seen = []
        function walk(o) {
            if (!o || seen.indexOf(o) >= 0) return null
            seen.push(o)
            if (o.objectName === name) return o
            const lists = [o.children, o.contentItem ? [o.contentItem] : [], o.contentChildren]
            for (const list of lists) {
                if (!list) continue
                for (let i = 0; i < list.length; ++i) {
                    const hit = walk(list[i])
                    if (hit) return hit
                }
            }
            return null
        }
        return walk(item)
    }
    // A destination of the rail, which carries no keys, by its label.
    function railDestination(rail, label) {
        function walk(o) {
            if (!o) return null
            if (o.text === label && o.clicked !== undefined) return o
            for (let i = 0; i < o.children.length; ++i) {
                const hit = walk(o.children[i])
                if (hit) return hit
            }
            return null
        }
        return walk(rail)
    }
    function tabTo(target) {
        for (let i = 0; i < 40 && !target.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(target.activeFocus, target.objectName + " never reached by Tab")
        verify(findChild(target, "focus_ring").visible, "no focus ring on " + target.objectName)
    }

    function test_enterPressesADestination_data() {
        return [
            { tag: "rail, Return", width: 1000, label: "Catches", index: 1, key: Qt.Key_Return },
            { tag: "rail, keypad Enter", width: 1000, label: "Map", index: 2, key: Qt.Key_Enter },
            { tag: "bar, Return", width: 500, name: "nav_venues", index: 3, key: Qt.Key_Return }
        ]
    }
    function test_enterPressesADestination(data) {
        // A library whose first-run catalogue offer was made already.
        VenueFixture.start({ venue_first_run_prompt_shown: true })
        const shell = createTemporaryObject(shellComponent, root, { windowWidth: data.width })
        shell.model.navigationIndex = 0
        const target = data.name ? find(find(shell, "nav_bar"), data.name)
                                 : railDestination(find(shell, "nav_rail"), data.label)
        verify(target !== null && target.visible)
        const home = data.name ? find(find(shell, "nav_bar"), "nav_home") : railDestination(find(shell, "nav_rail"), "Home")
        home.forceActiveFocus(Qt.TabFocusReason)
        tabTo(target)
        keyClick(data.key)
        compare(shell.model.navigationIndex, data.index)
        // Chosen with the keys, the destination keeps them, to walk on along the rail or bar.
        verify(target.activeFocus)
    }

    // A tab opened by a click takes the keys without a Tab first, and shows no ring until a key
    // is used: the first arrow hands them to the grid or the map, with its ring; the next move.
    function test_aTabOpenedByAClickTakesTheArrows() {
        VenueFixture.start({ venue_first_run_prompt_shown: true })
        openJournal()
        const shell = createTemporaryObject(shellComponent, root, { windowWidth: 1000 })
        shell.model.navigationIndex = 0
        const rail = find(shell, "nav_rail")
        mouseClick(railDestination(rail, "Catches"))
        compare(shell.model.navigationIndex, 1)
        const grid = find(shell, "trips_grid")
        tryVerify(function() { return grid.count === 2 && grid.itemAtIndex(1) !== null }, 3000)
        const ring = findChild(grid.highlightItem, "focus_ring")
        verify(!ring.visible, "a ring before any key")
        keyClick(Qt.Key_Down)
        verify(grid.activeFocus)
        verify(ring.visible)
        compare(grid.currentIndex, 0)
        keyClick(Qt.Key_Right)
        compare(grid.currentIndex, 1)

        mouseClick(railDestination(rail, "Map"))
        compare(shell.model.navigationIndex, 2)
        const map = find(shell, "map_screen_map")
        verify(map !== null && !map.activeFocus)
        keyClick(Qt.Key_Right)
        verify(map.activeFocus)
    }

    // Enter selects a Year chip and deselects it again, as Space does.
    function test_enterOnAFilterChip_data() {
        return [
            { tag: "Enter, pressed again", keys: [Qt.Key_Return], then: [Qt.Key_Enter], year: undefined },
            { tag: "keypad Enter, then Space", keys: [Qt.Key_Enter], then: [Qt.Key_Space], year: undefined }
        ]
    }
    function test_enterOnAFilterChip(data) {
        openJournal()
        const trips = createTemporaryObject(tripsComponent, root)
        mouseClick(find(trips, "trips_filter_toggle"))
        tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s !== null && s.opened }, 3000)
        const sheet = find(root, "trips_filter_sheet")
        const chip = find(sheet, "trips_filter_year_2023")
        tabTo(chip)
        for (const key of data.keys) keyClick(key)
        compare(trips.model.yearFilter, 2023)
        verify(chip.checked)
        for (const key of data.then) keyClick(key)
        compare(trips.model.yearFilter, data.year)
        compare(chip.checked, data.year !== undefined)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s === null || !s.opened }, 3000)
    }

    // A held key presses a destination, a chip or a settings row once, whichever key it is.
    function test_aHeldKeyPressesOnce_data() {
        const rows = []
        for (const target of ["rail", "bar", "chip", "row", "theme row"])
            for (const key of [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space])
                rows.push({ tag: target + ", " + (key === Qt.Key_Space ? "Space" : key === Qt.Key_Enter ? "keypad Enter" : "Return"),
                            target: target, key: key })
        return rows
    }
    function test_aHeldKeyPressesOnce(data) {
        let control = null
        let page = null
        if (data.target === "rail" || data.target === "bar") {
            VenueFixture.start({ venue_first_run_prompt_shown: true })
            page = createTemporaryObject(shellComponent, root, { windowWidth: data.target === "rail" ? 1000 : 500 })
            page.model.navigationIndex = 0
            control = data.target === "rail" ? railDestination(find(page, "nav_rail"), "Catches")
                                             : find(find(page, "nav_bar"), "nav_catches")
        } else if (data.target === "chip") {
            openJournal()
            page = createTemporaryObject(tripsComponent, root)
            mouseClick(find(page, "trips_filter_toggle"))
            tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s !== null && s.opened }, 3000)
            control = find(find(root, "trips_filter_sheet"), "trips_filter_year_2023")
        } else {
            openJournal()
            page = createTemporaryObject(settingsComponent, root)
            control = findChild(page, data.target === "row" ? "settings_units" : "settings_theme")
        }
        control.forceActiveFocus(Qt.TabFocusReason)
        verify(control.activeFocus)
        clickSpy.target = control
        clickSpy.clear()
        KeyEvents.hold(control, data.key, 6)
        compare(clickSpy.count, 1)
        if (data.target === "chip") {
            compare(page.model.yearFilter, 2023)
            keyClick(Qt.Key_Escape)
            tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s === null || !s.opened }, 3000)
        } else if (data.target === "row") {
            verify(page.model.imperial)
            page.model.setImperial(false)
        } else if (data.target === "theme row") {
            // The list it opened stays open, no entry picked.
            const box = findChild(page, "settings_theme_box")
            tryVerify(function() { return box.popup.opened }, 3000)
            wait(50)
            verify(box.popup.opened)
            compare(page.model.themeIndex, 0)
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !box.popup.visible }, 3000)
            verify(page.visible)
        } else {
            compare(page.model.navigationIndex, 1)
        }
    }

    // The closed Theme drop-down, reached by Tab, opens on Enter as on Space; the key's release
    // leaves the list open, Enter then picks the entry the arrows are on, and Esc closes only the
    // list.
    function test_enterOpensAClosedDropDown_data() {
        return [
            { tag: "Return, Down, Return", key: Qt.Key_Return, pick: Qt.Key_Return, theme: 1 },
            { tag: "keypad Enter, Down, keypad Enter", key: Qt.Key_Enter, pick: Qt.Key_Enter, theme: 1 },
            { tag: "Space, Down, Return", key: Qt.Key_Space, pick: Qt.Key_Return, theme: 1 },
            { tag: "Return, Down, Esc", key: Qt.Key_Return, pick: Qt.Key_Escape, theme: 0 }
        ]
    }
    function test_enterOpensAClosedDropDown(data) {
        openJournal()
        const page = createTemporaryObject(settingsComponent, root)
        tryCompare(page.model, "themeIndex", 0)
        const box = findChild(page, "settings_theme_box")
        findChild(page, "settings_theme").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(box.activeFocus, "Tab does not reach the Theme box")
        verify(box.visualFocus)
        keyClick(data.key)
        tryVerify(function() { return box.popup.opened }, 3000)
        wait(50)
        verify(box.popup.opened, "the release of the opening key closed the list")
        keyClick(Qt.Key_Down)
        compare(box.highlightedIndex, 1)
        keyClick(data.pick)
        tryVerify(function() { return !box.popup.visible }, 3000)
        tryCompare(page.model, "themeIndex", data.theme)
        verify(page.visible)
        verify(box.activeFocus)
        page.model.setThemeIndex(0)
    }
}
