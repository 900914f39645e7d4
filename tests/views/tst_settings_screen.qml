import QtQuick
import QtTest
import Tarnwick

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
}
