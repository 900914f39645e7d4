import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The catch sheets in the window's overlay over a real journal: the edit sheet's save and refusal,
// the dropdown's reporting rules and custom dialog, the add-catch sheet, the tag selector.
TestCase {
    id: testCase
    name: "CatchSheets"
    width: 800
    height: 900
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    // An owner that rebuilds the dropdown with the same value on demand.
    Component {
        id: ownerComponent
        Item {
            id: owner
            width: 400
            height: 300
            property var value: null
            property var reports: []
            property alias dropdown: dropdown
            SearchableDropdown {
                id: dropdown
                objectName: "dd"
                width: 360
                label: "Method"
                options: ["Bottom", "Feeder", "Fly"]
                extraOptions: ["Fly", "Trolling"]
                value: owner.value
                onChosen: (v) => { owner.reports = owner.reports.concat([v]); owner.value = v }
            }
        }
    }
    Component {
        id: selectorComponent
        PoiTypeSelector { width: 420 }
    }

    property var answer: undefined
    property bool answered: false

    function init() {
        CatchFixture.start()
        answer = undefined
        answered = false
    }
    function cleanup() {
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        CatchFixture.stop()
    }
    function child(name) { return findChild(root, name) }
    function openSheet(url, properties, key) {
        WindowServices.showSheet(url, properties, { scrollControlled: true, key: key }).then(function(value) {
            testCase.answer = value
            testCase.answered = true
        })
        tryVerify(function() { const s = child(key); return s !== null && s.opened }, 3000)
        return child(key)
    }
    function typeInto(item, text) {
        item.forceActiveFocus()
        item.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text) keyClick(c)
    }

    // The sheet checks its measures before the journal does, in its fields' own units (grams and
    // millimetres in either unit system): each reason under its own field, the sheet open, the
    // stored catch as it was.
    function test_editSheetRefusalKeepsItOpen_data() {
        return [ { tag: "metric", units: "metric" }, { tag: "imperial", units: "imperial" } ]
    }
    function test_editSheetRefusalKeepsItOpen(data) {
        CatchFixture.setUnitSystem(data.units)
        const carp = CatchFixture.addCatch({ id: "c1", title: "Carp", species: "Carp", weightGrams: 1500, lengthMm: 650,
                                             imagePaths: ["photos/2024/06/c1.jpg"], date: "2024-06-01T09:00:00" })
        openSheet("qrc:/Tarnwick/widgets/EditCatchSheet.qml", { catchItem: carp }, "edit_catch_sheet")
        compare(child("edit_catch_weight").text, "1500.0")
        compare(child("edit_catch_length").text, "650.0")
        compare(child("edit_catch_species").text, "Carp")

        typeInto(child("edit_catch_weight"), "600000")
        mouseClick(child("edit_catch_save"))
        tryCompare(child("edit_catch_weight"), "errorText", "Enter a weight under 500000\u00A0g", 3000)
        verify(child("edit_catch_weight_error").visible)
        compare(child("edit_catch_length").errorText, "")
        verify(child("edit_catch_sheet").opened)
        verify(!answered)
        compare(CatchFixture.catches()[0].weightGrams, 1500)

        // Both at once, Enter from a field: each reason under its own field, level with the other.
        typeInto(child("edit_catch_length"), "5000")
        keyClick(Qt.Key_Return)
        tryCompare(child("edit_catch_length"), "errorText", "Enter a length under 5000\u00A0mm", 3000)
        compare(child("edit_catch_weight").errorText, "Enter a weight under 500000\u00A0g")
        verify(child("edit_catch_length_error").visible)
        compare(child("edit_catch_length_error").y, child("edit_catch_weight_error").y)
        verify(child("edit_catch_sheet").opened)
        verify(!answered)
        compare(CatchFixture.catches()[0].lengthMm, 650)
        typeInto(child("edit_catch_length"), "4999.9")

        // Enter in a field saves too.
        typeInto(child("edit_catch_weight"), "1600")
        keyClick(Qt.Key_Return)
        tryVerify(function() { return answered }, 3000)
        compare(answer, true)
        compare(CatchFixture.catches()[0].weightGrams, 1600)
        compare(CatchFixture.catches()[0].lengthMm, 4999.9)
        CatchFixture.setUnitSystem("metric")
    }

    function test_dropdownReportsOnlyChoices() {
        const owner = createTemporaryObject(ownerComponent, root)
        const dd = owner.dropdown
        dd.forceActiveFocus()
        tryVerify(function() { return dd.listOpen }, 1000)
        // Every option once, extras after the built-ins, the custom entry last.
        compare(dd.model.shownOptions.length, 5)
        compare(dd.model.shownOptions[3], "Trolling")
        const custom = dd.optionList.itemAtIndex(4)
        verify(custom !== null)
        compare(custom.objectName, "dd_custom")
        compare(custom.text, "Other (custom)…")

        keyClick("t"); keyClick("r")
        compare(dd.text, "tr")
        compare(dd.model.shownOptions.length, 2)
        compare(owner.reports.length, 0)

        // A rebuild with the same value keeps the typed text.
        owner.value = null
        owner.valueChanged()
        compare(dd.text, "tr")

        waitForRendering(dd.optionList)
        mouseClick(dd.optionList.itemAtIndex(0))
        compare(owner.reports, ["Trolling"])
        compare(dd.text, "Trolling")
        verify(!dd.listOpen)
        verify(findChild(root, "dd_clear").visible)

        // Typing over a chosen value and leaving reports nothing.
        dd.forceActiveFocus()
        keyClick(Qt.Key_Backspace)
        dd.focus = false
        compare(owner.reports.length, 1)
        compare(owner.value, "Trolling")

        mouseClick(findChild(root, "dd_clear"))
        compare(owner.reports[1], null)
        compare(dd.text, "")
    }

    function test_dropdownCustomValue() {
        const owner = createTemporaryObject(ownerComponent, root)
        const dd = owner.dropdown
        dd.forceActiveFocus()
        tryVerify(function() { return dd.listOpen }, 1000)
        waitForRendering(dd.optionList)
        mouseClick(dd.optionList.itemAtIndex(dd.optionList.count - 1))
        tryVerify(function() { const d = child("dd_dialog"); return d !== null && d.opened }, 3000)
        const field = child("dd_dialog_field")
        compare(field.placeholderText, "Enter custom method…")
        typeInto(field, "   ")
        mouseClick(child("dd_dialog_add"))
        wait(50)
        verify(child("dd_dialog").opened)
        compare(owner.reports.length, 0)
        typeInto(field, "Dapping ")
        mouseClick(child("dd_dialog_add"))
        tryCompare(owner, "reports", ["Dapping"], 3000)
        compare(dd.text, "Dapping")
        // The new value is offered before the custom entry.
        compare(dd.model.shownOptions[dd.model.shownOptions.length - 2], "Dapping")
    }

    function test_addCatchSheet() {
        const path = CatchFixture.writePhoto("photos/pending/p1.jpg", 320, 200, 2)
        openSheet("qrc:/Tarnwick/widgets/AddCatchSheet.qml",
                  { imagePath: path, latitude: -33.8688, longitude: 151.2093, dateTime: "2024-03-05T15:07:00" }, "add_catch_sheet")
        compare(child("add_catch_position").text, "33.8688°S, 151.2093°E")
        compare(child("add_catch_date").text, "Mar 5, 2024 3:07 PM")
        compare(child("add_catch_venue_name").text, "No venue matched")
        tryCompare(child("add_catch_photo"), "status", Image.Ready, 3000)
        compare(child("catch_form_title").text, "New Catch")
        compare(child("catch_form_weight").suffix, "kg")

        // The weight field lets only digits with one point in.
        typeInto(child("catch_form_weight"), "1.2.x-5")
        compare(child("catch_form_weight").text, "1.25")

        // An empty title saves nothing; the sheet stays.
        typeInto(child("catch_form_title"), "  ")
        mouseClick(child("catch_form_save"))
        wait(50)
        verify(!answered)
        verify(child("add_catch_sheet").opened)

        typeInto(child("catch_form_title"), "Harbour bream")
        CatchFixture.setUnitSystem("imperial")
        compare(child("catch_form_weight").suffix, "lb")
        mouseClick(child("catch_form_save"))
        tryVerify(function() { return answered }, 3000)
        compare(answer.title, "Harbour bream")
        fuzzyCompare(answer.weightGrams, 1.25 * 453.592, 1e-9)
        compare(answer.lengthMm, undefined)
    }

    // The form checks its measures before the journal does: a weight or length at or over the
    // journal's limit keeps the sheet open with everything typed, and the reason under its own
    // field in the field's unit; the values just under it are saved (and taken by the journal).
    function test_addCatchSheetRefusalKeepsItOpen_data() {
        return [
            { tag: "metric", units: "metric", weight: "500", length: "600",
              weightError: "Enter a weight under 500\u00A0kg", lengthError: "Enter a length under 500\u00A0cm",
              okWeight: "499.9", okLength: "499.9", grams: 499900, mm: 4999 },
            { tag: "imperial", units: "imperial", weight: "1102.3", length: "200",
              weightError: "Enter a weight under 1102.3\u00A0lb", lengthError: "Enter a length under 196.8\u00A0in",
              okWeight: "1102.2", okLength: "196.7", grams: 1102.2 * 453.592, mm: 196.7 * 25.4 }
        ]
    }
    function test_addCatchSheetRefusalKeepsItOpen(data) {
        CatchFixture.setUnitSystem(data.units)
        openSheet("qrc:/Tarnwick/widgets/AddCatchSheet.qml", { imagePath: "photos/pending/none.jpg", latitude: 53.2707, longitude: -9.0568 },
                  "add_catch_sheet")
        typeInto(child("catch_form_title"), "Lough pike")
        typeInto(child("catch_form_weight"), "4.5")
        typeInto(child("catch_form_length"), data.length)
        mouseClick(child("catch_form_save"))
        tryCompare(child("catch_form_length"), "errorText", data.lengthError, 3000)
        verify(child("catch_form_length_error").visible)
        compare(child("catch_form_weight").errorText, "")
        verify(child("add_catch_sheet").opened)
        verify(!answered)
        compare(child("catch_form_title").text, "Lough pike")
        compare(child("catch_form_weight").text, "4.5")
        compare(child("catch_form_length").text, data.length)

        // Both at once, Enter from a field: each reason under its own field.
        typeInto(child("catch_form_weight"), data.weight)
        keyClick(Qt.Key_Return)
        tryCompare(child("catch_form_weight"), "errorText", data.weightError, 3000)
        compare(child("catch_form_length").errorText, data.lengthError)
        verify(!answered)

        typeInto(child("catch_form_weight"), data.okWeight)
        typeInto(child("catch_form_length"), data.okLength)
        mouseClick(child("catch_form_save"))
        tryVerify(function() { return answered }, 3000)
        compare(answer.title, "Lough pike")
        fuzzyCompare(answer.weightGrams, data.grams, 1e-6)
        fuzzyCompare(answer.lengthMm, data.mm, 1e-6)
        CatchFixture.setUnitSystem("metric")
    }

    // The searchable drop-downs of the add-catch sheet follow the wheel inside the modal sheet:
    // ten notches scroll the open list; a press beside it still reaches nothing under the sheet.
    function test_addCatchDropdownsFollowTheWheel_data() {
        return [
            { tag: "Species", key: "catch_form_species" },
            { tag: "Method", key: "catch_form_method" },
            { tag: "Bait", key: "catch_form_bait" },
            { tag: "Rig", key: "catch_form_rig" }
        ]
    }
    function test_addCatchDropdownsFollowTheWheel(data) {
        const sheet = openSheet("qrc:/Tarnwick/widgets/AddCatchSheet.qml",
                                { imagePath: "photos/pending/none.jpg", latitude: 53.2707, longitude: -9.0568 }, "add_catch_sheet")
        const field = child(data.key)
        field.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(function() { return field.listOpen }, 3000)
        const list = field.optionList
        tryVerify(function() { return list.height > 0 && list.contentHeight > list.height }, 3000)
        compare(list.contentY, 0)
        for (let i = 0; i < 10; ++i) mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
        tryVerify(function() { return list.contentY > 0 && !list.moving }, 3000)
        verify(field.listOpen)
        for (let i = 0; i < 10; ++i) mouseWheel(list, list.width / 2, list.height / 2, 0, 120)
        tryVerify(function() { return list.contentY === 0 && !list.moving }, 3000)
        // The sheet is modal again once the list closes.
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !field.listOpen }, 3000)
        verify(sheet.opened)
        verify(sheet.modal)
    }

    function test_dismissingTheAddSheetGivesNone() {
        openSheet("qrc:/Tarnwick/widgets/AddCatchSheet.qml", { imagePath: "photos/pending/none.jpg", latitude: 53.2707, longitude: -9.0568 },
                  "add_catch_sheet")
        compare(child("add_catch_position").text, "53.2707°N, 9.0568°W")
        verify(!child("add_catch_date").visible)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return answered }, 3000)
        compare(answer, undefined)
    }

    function test_tagSelector() {
        const selector = createTemporaryObject(selectorComponent, root, { customPoiTags: ["Weir", "Weir"] })
        const spy = createTemporaryObject(spyComponent, testCase, { target: selector, signalName: "confirmed" })
        const place = findChild(selector, "poi_place_pin")
        compare(place.text, "Select at least one tag")
        verify(!place.enabled)
        compare(findChild(selector, "poi_chip_boat_ramp").text, "Boat Ramp")
        verify(findChild(selector, "poi_chip_Weir") !== null)
        mouseClick(findChild(selector, "poi_chip_parking"))
        mouseClick(findChild(selector, "poi_chip_fishing_spot"))
        verify(findChild(selector, "poi_chip_parking").checked)
        compare(place.text, "Place Pin (2 tags)")
        mouseClick(place)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "parking")
        compare(spy.signalArguments[0][1], ["parking", "fishing_spot"])
        compare(spy.signalArguments[0][2], null)
        mouseClick(findChild(selector, "poi_chip_parking"))
        verify(!findChild(selector, "poi_chip_parking").checked)
        compare(place.text, "Place Pin (1 tag)")
    }
    Component { id: spyComponent; SignalSpy {} }
}
