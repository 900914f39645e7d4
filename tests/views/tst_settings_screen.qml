import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The settings page and its country picker on the real views (no application state: the page
// shows the default settings, signed out).
TestCase {
    id: testCase
    name: "SettingsScreen"
    width: 800
    height: 900
    when: windowShown
    visible: true

    property bool answered: false
    property var answer: "unset"

    WindowRoot {
        id: root
        anchors.fill: parent
        PageStack {
            id: stack
            anchors.fill: parent
        }
    }
    Component {
        id: blankComponent
        Item {}
    }
    Component {
        id: stackedPageComponent
        SettingsScreen {}
    }
    Component {
        id: shortPageComponent
        SettingsScreen { width: 800; height: 320 }
    }

    Component {
        id: pageComponent
        SettingsScreen { anchors.fill: parent }
    }

    function init() {
        answered = false
        answer = "unset"
    }
    function cleanup() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }

    function test_entriesAndKeys() {
        const page = createTemporaryObject(pageComponent, root)
        compare(findChild(page, "page_title").text, "Settings")
        compare(findChild(page, "settings_library_folder_subtitle").text, "Not configured")
        compare(findChild(page, "settings_home_country_subtitle").text, "Ireland")
        compare(findChild(page, "settings_units_subtitle").text, "Metric (kg, cm)")
        verify(!findChild(page, "settings_units_switch").checked)
        compare(findChild(page, "settings_theme_subtitle").text, "System default")
        verify(findChild(page, "setting_map_tiles_switch").checked)
        compare(findChild(page, "settings_clear_data_subtitle").text, "Remove all catches, trips, pending photos, and POIs")
        compare(findChild(page, "settings_about_subtitle").text, "Tarnwick v1.0.0")
        for (const key of ["settings_faq", "settings_privacy", "settings_terms"])
            verify(findChild(page, key).visible, key)
        // Signed out: the account entries are empty boxes.
        verify(!findChild(page, "settings_delete_account").visible)
        verify(!findChild(page, "settings_sign_out").visible)
    }

    // Tab walks the entries top to bottom.
    function test_tabFollowsTheList() {
        const page = createTemporaryObject(pageComponent, root)
        const order = ["settings_library_folder", "settings_home_country", "settings_units"]
        findChild(page, order[0]).forceActiveFocus()
        for (let i = 1; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(findChild(page, order[i]).activeFocus, order[i] + " (focus on " + testCase.Window.activeFocusItem + ")")
        }
    }

    function openPicker(code) {
        WindowServices.showDialog(Qt.resolvedUrl("qrc:/Tarnwick/screens/CountryPickerDialog.qml"),
                                  { currentCode: code }, { key: "settings_country_dialog" })
            .then(function(v) { answer = v; answered = true })
        tryVerify(function() { const d = findChild(root, "settings_country_dialog"); return d !== null && d.opened }, 3000)
        return findChild(root, "country_picker")
    }

    function test_countryPickerSearchAndChoice() {
        const picker = openPicker("PL")
        const list = findChild(picker, "country_picker_list")
        // The current one, a built-in country without configuration, is marked and in view.
        tryVerify(function() { const row = findChild(picker, "country_picker_PL"); return row !== null && row.visible })
        verify(findChild(picker, "country_picker_PL").highlighted)
        verify(findChild(picker, "country_picker_check_PL").visible)
        const search = findChild(picker, "country_picker_search")
        mouseClick(search)
        for (const c of "LAND") keyClick(c)
        // Every name containing "land", in any case: Finland, Iceland, Ireland, Netherlands, New Zealand, Poland, Switzerland, Thailand.
        tryVerify(function() { return list.count > 0 && list.count < 12 })
        for (const code of ["FI", "IS", "IE", "NL", "NZ", "PL", "CH", "TH"])
            tryVerify(function() { return findChild(picker, "country_picker_" + code) !== null }, 1000, code)
        verify(findChild(picker, "country_picker_NO") === null)
        mouseClick(findChild(picker, "country_picker_NZ"))
        tryVerify(function() { return answered })
        compare(answer, "NZ")
    }

    function test_countryPickerCancelAndNoMatch() {
        const picker = openPicker("IE")
        const search = findChild(picker, "country_picker_search")
        mouseClick(search)
        for (const c of "qqq") keyClick(c)
        tryCompare(findChild(picker, "country_picker_list"), "count", 0)
        mouseClick(findChild(picker, "country_picker_cancel"))
        tryVerify(function() { return answered })
        compare(answer, undefined)
    }
    // By keys: Enter in the search picks its only match; Tab or Down goes into the list, onto the
    // current country, where the arrows move a row and Enter or Space picks it.
    function test_countryPickerByKeys_data() {
        return [
            { tag: "Enter on the only match", typed: "zeal", keys: [Qt.Key_Return], answer: "NZ" },
            { tag: "several matches: Enter waits, Down enters the list", typed: "land",
              keys: [Qt.Key_Return, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], answer: "after current" },
            { tag: "Tab enters the list", typed: "", keys: [Qt.Key_Tab, Qt.Key_Down, Qt.Key_Enter], answer: "after current" },
            { tag: "Up from the first row goes back to the search", typed: "zeal",
              keys: [Qt.Key_Down, Qt.Key_Up, Qt.Key_Return], answer: "NZ" },
            { tag: "Space picks the row", typed: "zeal", keys: [Qt.Key_Down, Qt.Key_Space], answer: "NZ" }
        ]
    }
    function test_countryPickerByKeys(data) {
        const picker = openPicker("IE")
        const search = findChild(picker, "country_picker_search")
        const list = findChild(picker, "country_picker_list")
        tryVerify(function() { return search.activeFocus })
        for (const c of data.typed) keyClick(c)
        tryVerify(function() { return list.model.searchText === data.typed })
        const expected = data.answer === "after current" ? list.model.codeAt(list.model.selectedIndex + 1) : data.answer
        verify(expected !== "")
        for (const key of data.keys) keyClick(key)
        tryVerify(function() { return answered })
        compare(answer, expected)
    }

    // "Clear All Data" by keys: a held Enter opens the dialog, whose repeats press nothing, and a
    // second Enter presses Cancel, where the focus starts; the journal keeps its catches.
    function test_enterNeverClearsTheJournalByItself_data() {
        return [
            { tag: "held Enter, then Enter", held: true },
            { tag: "Enter twice", held: false }
        ]
    }
    function test_enterNeverClearsTheJournalByItself(data) {
        JournalFixture.open("2024-05-10T12:00")
        JournalFixture.addCatch("c1", "2024-05-01T09:00", "Pike")
        const page = createTemporaryObject(pageComponent, root)
        const entry = findChild(page, "settings_clear_data")
        entry.forceActiveFocus(Qt.TabFocusReason)
        if (data.held)
            KeyEvents.hold(entry, Qt.Key_Return, 8)
        else
            keyClick(Qt.Key_Return)
        tryVerify(function() { const d = findChild(root, "settings_clear_dialog"); return d !== null && d.opened }, 3000)
        const cancel = findChild(root, "settings_clear_dialog_cancel")
        tryVerify(function() { return cancel.activeFocus })
        verify(findChild(root, "settings_clear_dialog").opened)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        wait(50)
        compare(JournalFixture.catchCount(), 1)
        verify(!findChild(root, "snack_bar") || !findChild(root, "snack_bar").opened)
        JournalFixture.close()
    }

    // The Theme list opened by the keys on its row: the arrows move the ring, Enter picks, Esc
    // closes only the list and a second Esc goes back from the page.
    function test_themeListByKeys_data() {
        return [
            { tag: "Down, Enter", opener: Qt.Key_Return, keys: [Qt.Key_Down, Qt.Key_Return], theme: 1 },
            { tag: "Down, Down, Up, Enter", opener: Qt.Key_Return, keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up, Qt.Key_Enter], theme: 1 },
            { tag: "opened by Space", opener: Qt.Key_Space, keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], theme: 2 },
            { tag: "Esc closes only the list", opener: Qt.Key_Return, keys: [Qt.Key_Down, Qt.Key_Escape], theme: 0 }
        ]
    }
    function test_themeListByKeys(data) {
        JournalFixture.open("2024-05-10T12:00")
        AppNavigator.host = stack
        stack.push(blankComponent, {}, StackView.Immediate)
        stack.push(stackedPageComponent, {}, StackView.Immediate)
        const page = stack.currentItem
        tryCompare(page.model, "themeIndex", 0)
        const entry = findChild(page, "settings_theme")
        const box = findChild(page, "settings_theme_box")
        entry.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.opener)
        tryVerify(function() { return box.popup.opened }, 3000)
        wait(50)
        verify(box.popup.opened, "the release of the opening key closed the list")
        verify(box.activeFocus)
        compare(box.highlightedIndex, 0)
        const list = box.popup.contentItem
        for (const key of data.keys) {
            keyClick(key)
            if (key === Qt.Key_Down || key === Qt.Key_Up) {
                // The entry the keys are on shows the ring, in the theme's colours.
                const row = list.itemAtIndex(box.highlightedIndex)
                verify(findChild(row, "focus_ring").visible)
            }
        }
        tryVerify(function() { return !box.popup.visible }, 3000)
        tryCompare(page.model, "themeIndex", data.theme)
        compare(stack.depth, 2)
        compare(stack.currentItem, page)
        keyClick(Qt.Key_Escape)
        tryCompare(stack, "depth", 1)
        if (page.model) page.model.setThemeIndex(0)
        stack.clear(StackView.Immediate)
        AppNavigator.host = null
        JournalFixture.close()
    }

    // Tab and Shift+Tab through a page shorter than its entries: every control the keys reach
    // is brought inside the visible part of the list, the last entries included.
    function test_tabKeepsTheFocusInView() {
        JournalFixture.open("2024-05-10T12:00")
        try {
            const page = createTemporaryObject(shortPageComponent, root)
            const list = findChild(page, "settings_list")
            waitForRendering(page)
            verify(list.contentHeight > list.height)
            page.forceActiveFocus()
            const reached = []
            for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
                for (let i = 0; i < 40; ++i) {
                    keyClick(key)
                    const item = testCase.Window.activeFocusItem
                    let inside = false
                    for (let p = item; p; p = p.parent) if (p === list.contentItem) inside = true
                    if (!inside) continue
                    const y = item.mapToItem(list, 0, 0).y
                    verify(y >= -0.5 && y + item.height <= list.height + 0.5,
                           (item.objectName || item) + " out of view at " + y + " in " + list.height)
                    if (reached.indexOf(item.objectName) < 0) reached.push(item.objectName)
                }
            }
            verify(reached.indexOf("settings_privacy") >= 0, reached)
            verify(reached.indexOf("settings_terms") >= 0, reached)
        } finally {
            JournalFixture.close()
        }
    }

    // Over the closed Theme box the wheel scrolls the page and leaves the theme; only with the
    // keyboard focus does it step through the entries.
    function test_wheelOverTheClosedThemeBox() {
        JournalFixture.open("2024-05-10T12:00")
        const page = createTemporaryObject(shortPageComponent, root)
        const list = findChild(page, "settings_list")
        const box = findChild(page, "settings_theme_box")
        waitForRendering(page)
        tryCompare(page.model, "themeIndex", 0)
        verify(list.contentHeight > list.height)
        verify(!box.activeFocus)
        mouseWheel(box, box.width / 2, box.height / 2, 0, -120)
        tryVerify(function() { return list.contentY > 0 }, 3000)
        compare(box.currentIndex, 0)
        compare(page.model.themeIndex, 0)
        tryVerify(function() { return !list.moving }, 3000)

        box.forceActiveFocus(Qt.TabFocusReason)
        const before = list.contentY
        mouseWheel(box, box.width / 2, box.height / 2, 0, -120)
        tryCompare(page.model, "themeIndex", 1)
        compare(list.contentY, before)
        page.model.setThemeIndex(0)
        JournalFixture.close()
    }

    function luminance(c) {
        const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // What the label stands on: its row's own colour where it has one, else the list's.
    function groundOf(row, panel) {
        const c = row.background.color
        return c.a > 0.5 ? c : panel
    }

    // The open Theme list in both themes: every entry readable on the list, the list as tall as
    // its three entries.
    function test_themeListIsThemedAndSized_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_themeListIsThemedAndSized(data) {
        const wasDark = Theme.dark
        verify(ThemeSwitch.setDark(data.dark), "the theme's blend never ended")
        const page = createTemporaryObject(pageComponent, root)
        const box = findChild(page, "settings_theme_box")
        waitForRendering(page)
        mouseClick(box)
        tryVerify(function() { return box.popup.opened }, 3000)
        const list = box.popup.contentItem
        tryCompare(list, "count", 3)
        const panel = box.popup.background.color
        verify(contrast(panel, Theme.surface) > 1.05 || box.popup.background.border.width > 0)
        for (let i = 0; i < 3; ++i) {
            const row = list.itemAtIndex(i)
            verify(row !== null)
            const ratio = contrast(row.contentItem.color, groundOf(row, panel))
            verify(ratio >= 4.5, "entry " + i + " contrast " + ratio.toFixed(2))
        }
        // Sized to its entries: no empty space below the last one, no scrolling.
        compare(list.height, list.contentHeight)
        compare(list.contentHeight, 3 * list.itemAtIndex(0).height)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !box.popup.visible }, 3000)
        ThemeSwitch.setDark(wasDark)
    }
}
