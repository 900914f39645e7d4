import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The trip page over a real journal: paging and its ends, the map only in wide windows, the
// deletion of a day undone through the window's snack bar after the page closed, the day shown
// as the holders have it now, and the weather: the form's values through the sheet, a failed save
// that leaves the page as stored, and fetching.
TestCase {
    id: testCase
    name: "TripPage"
    width: 1000
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 1000
        height: 760
        StackView {
            id: stack
            anchors.fill: parent
            focus: true
            initialItem: Item { objectName: "below_page" }
        }
        Item {
            id: pageHost
            function pushPage(page, properties) { return stack.push(page, properties || {}) !== null }
            function popPage() { return stack.depth > 1 ? stack.pop() !== null : false }
        }
    }

    Component { id: homeComponent; HomeScreen {} }

    readonly property string pageUrl: "qrc:/Tarnwick/screens/TripDetailPage.qml"

    function child(name) { return findChild(root, name) }
    // Through visual children only: rows a Repeater made inside a sheet are not QObject children.
    function visualChild(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < (item.children ? item.children.length : 0); ++i) {
            const hit = visualChild(item.children[i], name)
            if (hit) return hit
        }
        return null
    }
    function page() { return stack.depth > 1 ? stack.currentItem : null }
    function popupOpen(name) { const p = child(name); return p !== null && p.opened }

    function init() {
        // Every warning fails, but the overlay host's own note on making sheet content.
        failOnWarning(/^(?!QQmlComponent: Created graphical object was not placed in the graphics scene)/)
        root.width = 1000
        TripPageFixture.setUp()
        AppNavigator.host = pageHost
    }
    function cleanup() {
        WindowServices.hideSnackBar()
        while (stack.depth > 1) stack.pop(null, StackView.Immediate)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        TripPageFixture.tearDown()
    }

    // Three days with one catch each, newest first in the list.
    function threeDays() {
        for (const d of ["2024-05-01", "2024-05-02", "2024-05-03"]) {
            TripPageFixture.addTrip({ id: "t" + d, date: d })
            TripPageFixture.addCatch({ id: "c" + d, date: d })
        }
    }
    function open(properties) {
        verify(AppNavigator.push(pageUrl, properties))
        tryCompare(stack, "busy", false)
        return page()
    }
    function confirm(key) {
        tryVerify(function() { return root.overlayHost.openPopups.length > 0 }, 3000)
        tryVerify(function() { return popupOpen(key) }, 3000)
        mouseClick(child(key + "_confirm"))
    }

    function test_pagingAndItsEnds() {
        threeDays()
        const p = open({ trip: TripPageFixture.entry("2024-05-03"), trips: TripPageFixture.entries() })
        compare(child("trip_counter").text, "1 / 3")
        compare(child("trip_title").text, "May 3, 2024")
        verify(!child("trip_prev").enabled)
        verify(child("trip_next").enabled)
        mouseClick(child("trip_next"))
        compare(child("trip_counter").text, "2 / 3")
        compare(child("trip_title").text, "May 2, 2024")
        p.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(child("trip_counter").text, "3 / 3")
        verify(child("trip_prev").enabled)
        verify(!child("trip_next").enabled)
        keyClick(Qt.Key_Right) // at the end: stays
        compare(child("trip_counter").text, "3 / 3")
        keyClick(Qt.Key_Left)
        compare(child("trip_counter").text, "2 / 3")
        keyClick(Qt.Key_Escape)
        tryCompare(stack, "depth", 1)
    }

    function test_oneDayListAndNoList() {
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01"), trips: TripPageFixture.entries() })
        compare(child("trip_counter").text, "1 / 1")
        verify(!child("trip_prev").enabled)
        verify(!child("trip_next").enabled)
        stack.pop(null, StackView.Immediate)

        open({ trip: TripPageFixture.entry("2024-05-01") })
        verify(!child("trip_counter").visible)
        verify(!child("trip_prev").visible)
        verify(!child("trip_next").visible)
        verify(child("delete_trip_button").visible)
        // A day without a venue name: one title line.
        verify(!child("trip_title_venue").visible)
    }

    function test_mapOnlyAboveEightForty_data() {
        return [
            { tag: "841", width: 841, map: true },
            { tag: "840", width: 840, map: false },
            { tag: "500", width: 500, map: false }
        ]
    }
    function test_mapOnlyAboveEightForty(data) {
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        root.width = data.width
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const panel = child("trip_details_panel")
        compare(child("trip_map") !== null && child("trip_map").visible, data.map)
        compare(panel.width, data.map ? 400 : data.width)
    }

    // The day's markers lie whole inside the map with a margin, when the page opens and after
    // the window changes size under it.
    function test_mapMarkersStayInTheFrame() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", latitude: 53.44, longitude: -9.25 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9, latitude: 53.30, longitude: -9.60 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11, latitude: 53.62, longitude: -8.90 })
        root.width = 1000
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const map = child("trip_map")
        tryVerify(function() { return map.ready })
        function inFrame() {
            for (const name of ["trip_map_catch_0", "trip_map_catch_1"]) {
                const marker = child(name)
                const box = marker.mapToItem(map, 0, 0)
                if (box.x < 8 || box.y < 8 || box.x + marker.width > map.width - 8 || box.y + marker.height > map.height - 8)
                    return false
            }
            return true
        }
        tryVerify(inFrame, 3000, "a marker is cut at the first view")
        for (const size of [{ w: 860, h: 760 }, { w: 1000, h: 420 }, { w: 1400, h: 760 }]) {
            root.width = size.w
            root.height = size.h
            tryVerify(inFrame, 3000, "a marker is cut at " + size.w + " x " + size.h)
        }
        root.height = 760
    }

    // Tab walks the panel's controls down to the last catch card; each one it lands on is scrolled
    // into the panel's view.
    function test_tabScrollsTheFocusedCardIntoView() {
        const ids = []
        for (let i = 1; i <= 10; ++i) {
            ids.push("c" + i)
            TripPageFixture.addCatch({ id: "c" + i, date: "2024-05-01", hour: 6 + i, species: "Pike" })
        }
        const p = open({ trip: TripPageFixture.entry("2024-05-01") })
        const panel = child("trip_details_panel")
        function topOf(item) { return item.mapToItem(panel, 0, 0).y }
        // The cards in the order shown.
        const cards = ids.map(id => child("catch_tile_" + id)).sort((a, b) => topOf(a) - topOf(b))
        const first = cards[0], last = cards[cards.length - 1]
        verify(topOf(last) > panel.height, "the last card starts in view")
        function insidePanel(item) {
            for (let q = item; q; q = q.parent)
                if (q === panel) return true
            return false
        }
        function inView(item) {
            const top = topOf(item)
            return top >= 0 && top + item.height <= panel.height
        }
        p.forceActiveFocus()
        let reached = 0
        for (let i = 0; i < 80 && !last.activeFocus; ++i) {
            keyClick(Qt.Key_Tab)
            const focused = testCase.Window.activeFocusItem
            if (!focused || !insidePanel(focused)) continue
            if (cards.indexOf(focused) >= 0) ++reached
            verify(inView(focused), focused.objectName + " focused at " + topOf(focused) + ", the panel " + panel.height + " high")
        }
        verify(last.activeFocus, "Tab never reached the last catch card")
        compare(reached, cards.length)
        // Back with Shift+Tab: the first card comes into view again.
        for (let i = 0; i < 80 && !first.activeFocus; ++i)
            keyClick(Qt.Key_Backtab)
        verify(first.activeFocus)
        verify(inView(first), "the first card at " + topOf(first))
    }

    function test_deleteThenUndoAfterThePop() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", venueName: "Lough Ree" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        compare(child("trip_title_venue").text, "Lough Ree")

        // Cancelling changes nothing.
        mouseClick(child("delete_trip_button"))
        tryVerify(function() { return popupOpen("delete_trip_dialog") }, 3000)
        mouseClick(child("delete_trip_dialog_cancel"))
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        compare(stack.depth, 2)
        compare(TripPageFixture.catchIds(), ["c1", "c2"])

        mouseClick(child("delete_trip_button"))
        confirm("delete_trip_dialog")
        tryCompare(stack, "depth", 1)
        tryVerify(function() { return popupOpen("trip_deleted") }, 3000)
        compare(child("trip_deleted_text").text, "Trip and 2 catches deleted")
        compare(TripPageFixture.catchIds(), [])
        compare(TripPageFixture.tripIds(), [])
        // No time-out: it is still there well after the usual four seconds would have run.
        verify(!child("trip_deleted").timeoutRunning)

        mouseClick(child("trip_deleted_action"))
        tryVerify(function() { return TripPageFixture.tripIds().join() === "t1" }, 3000)
        tryVerify(function() { return TripPageFixture.catchIds().join() === "c1,c2" }, 3000)
        compare(TripPageFixture.tripOn("2024-05-01").venueName, "Lough Ree")
    }

    // The delete dialogs of a day and of a catch start on Cancel: a held Enter on the delete
    // button opens the dialog and deletes nothing, and the next Enter cancels.
    function test_deleteDialogsByKeysDeleteNothing_data() {
        return [
            { tag: "trip", button: "delete_trip_button", dialog: "delete_trip_dialog" },
            { tag: "catch", button: "delete_catch_c1", dialog: "delete_catch_dialog" }
        ]
    }
    function test_deleteDialogsByKeysDeleteNothing(data) {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const button = child(data.button)
        button.forceActiveFocus(Qt.TabFocusReason)
        KeyEvents.hold(button, Qt.Key_Return, 8)
        tryVerify(function() { return popupOpen(data.dialog) }, 3000)
        tryVerify(function() { return child(data.dialog + "_cancel").activeFocus })
        wait(50)
        verify(popupOpen(data.dialog))
        keyClick(Qt.Key_Return)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        compare(stack.depth, 2)
        compare(TripPageFixture.catchIds(), ["c1"])
        compare(TripPageFixture.tripIds(), ["t1"])
    }

    function test_aDayWithoutStoredTripLosesOnlyItsCatches() {
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        TripPageFixture.addTrip({ id: "t2", date: "2024-05-02" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        mouseClick(child("delete_trip_button"))
        confirm("delete_trip_dialog")
        tryCompare(stack, "depth", 1)
        tryVerify(function() { return popupOpen("trip_deleted") }, 3000)
        compare(child("trip_deleted_text").text, "Trip and 1 catch deleted")
        compare(TripPageFixture.tripIds(), ["t2"])
        mouseClick(child("trip_deleted_action"))
        tryVerify(function() { return TripPageFixture.catchIds().join() === "c1" }, 3000)
        compare(TripPageFixture.tripIds(), ["t2"])
    }

    function test_aFailedDeletionOffersUndoOfWhatWent() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        mouseClick(child("delete_trip_button"))
        tryVerify(function() { return popupOpen("delete_trip_dialog") }, 3000)
        // The first removal passes, the second fails.
        TripPageFixture.failJournalStepsAfter(1, 1, "disk full")
        mouseClick(child("delete_trip_dialog_confirm"))
        tryVerify(function() { return popupOpen("delete_trip_failed") }, 3000)
        compare(child("delete_trip_failed_text").text, "Could not delete the trip: disk full")
        compare(stack.depth, 2)
        compare(TripPageFixture.catchIds(), ["c2"])
        mouseClick(child("delete_trip_failed_action"))
        tryVerify(function() { return TripPageFixture.catchIds().join() === "c2,c1" }, 3000)
        compare(TripPageFixture.tripIds(), ["t1"])
    }

    function test_thePageShowsTheDayAsItIsNow() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        compare(child("trip_catch_count").text, "2 catches")
        verify(child("catch_tile_c1") !== null)

        // Deleted from another view while the page is open.
        TripPageFixture.removeCatch("c1")
        tryCompare(child("trip_catch_count"), "text", "1 catch")
        tryVerify(function() { return child("catch_tile_c1") === null })
        verify(child("catch_tile_c2") !== null)

        // The last one too: the day keeps its trip and shows no catches.
        TripPageFixture.removeCatch("c2")
        tryCompare(child("trip_catch_count"), "text", "0 catches")
        compare(child("trip_title").text, "May 1, 2024")
    }

    function test_deleteACatchAndUndo() {
        TripPageFixture.addCatch({ id: "c1", title: "Pike", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        mouseClick(child("delete_catch_c1"))
        tryVerify(function() { return popupOpen("delete_catch_dialog") }, 3000)
        compare(child("delete_catch_dialog_text").text, "Delete \"Pike\"? This cannot be undone.")
        mouseClick(child("delete_catch_dialog_confirm"))
        tryVerify(function() { return popupOpen("catch_deleted") }, 3000)
        compare(child("catch_deleted_text").text, "Catch deleted")
        tryCompare(child("trip_catch_count"), "text", "1 catch")
        mouseClick(child("catch_deleted_action"))
        tryCompare(child("trip_catch_count"), "text", "2 catches")
        // Back last in the list, under its old identifier.
        compare(TripPageFixture.catchIds(), ["c2", "c1"])
    }

    // The snack bar's ring and where the window's keys are.
    function keysOnPage() {
        for (let p = testCase.Window.activeFocusItem; p; p = p.parent)
            if (p === page()) return true
        return false
    }
    function deleteCatchByKeys(id) {
        const button = child("delete_catch_" + id)
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return popupOpen("delete_catch_dialog") }, 3000)
        tryVerify(function() { return child("delete_catch_dialog_cancel").activeFocus }, 3000)
        keyClick(Qt.Key_Tab)
        verify(child("delete_catch_dialog_confirm").activeFocus)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return popupOpen("catch_deleted") }, 3000)
        tryCompare(child("trip_catch_count"), "text", "1 catch")
    }

    // A catch deleted by keys comes back by keys: Ctrl+Z uses the bar's Undo, F6 takes the keys
    // onto the bar's buttons (Tab between them and on round the page, Esc back to the page), and
    // the bar never takes the keys on its own.
    function test_undoByKeysAfterADeleteByKeys() {
        TripPageFixture.addCatch({ id: "c1", title: "Pike", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })

        deleteCatchByKeys("c1")
        verify(keysOnPage(), "the bar took the keys")
        keySequence(StandardKey.Undo)
        tryCompare(child("trip_catch_count"), "text", "2 catches")
        tryVerify(function() { return !popupOpen("catch_deleted") }, 3000)
        verify(keysOnPage())

        deleteCatchByKeys("c1")
        const action = child("catch_deleted_action")
        const close = child("catch_deleted_close")
        // Tab from the page goes round its controls onto Undo.
        for (let i = 0; i < 60 && keysOnPage(); ++i) keyClick(Qt.Key_Tab)
        verify(action.activeFocus, "Tab never reached Undo")
        verify(findChild(action, "focus_ring").visible)
        keyClick(Qt.Key_Escape)
        verify(keysOnPage(), "Esc left the keys on the bar")
        keyClick(Qt.Key_F6)
        verify(action.activeFocus, "F6 did not reach Undo")
        verify(findChild(action, "focus_ring").visible)
        keyClick(Qt.Key_Tab)
        verify(close.activeFocus)
        verify(findChild(close, "focus_ring").visible)
        // Past the bar's ends Tab and Shift+Tab go on round the page's controls, and back.
        keyClick(Qt.Key_Tab)
        verify(keysOnPage(), "Tab past the bar's last button stayed on the bar")
        keyClick(Qt.Key_Backtab)
        verify(close.activeFocus, "Shift+Tab from the page's first control did not reach the bar")
        keyClick(Qt.Key_Backtab)
        verify(action.activeFocus)
        keyClick(Qt.Key_Escape)
        verify(keysOnPage(), "Esc left the keys on the bar")
        verify(popupOpen("catch_deleted"))
        compare(stack.depth, 2)
        keyClick(Qt.Key_F6)
        verify(action.activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(child("trip_catch_count"), "text", "2 catches")
        tryVerify(function() { return !popupOpen("catch_deleted") }, 3000)
        verify(keysOnPage(), "the keys went with the bar")
        keyClick(Qt.Key_Escape)
        tryCompare(stack, "depth", 1)
    }

    // A click on the bar's Undo or close button leaves the keys with the page: Esc goes back.
    function test_escGoesBackAfterAClickOnTheBar_data() {
        return [
            { tag: "Undo", button: "catch_deleted_action", count: "2 catches" },
            { tag: "close", button: "catch_deleted_close", count: "1 catch" }
        ]
    }
    function test_escGoesBackAfterAClickOnTheBar(data) {
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        mouseClick(child("delete_catch_c1"))
        confirm("delete_catch_dialog")
        tryVerify(function() { return popupOpen("catch_deleted") }, 3000)
        tryCompare(child("trip_catch_count"), "text", "1 catch")
        mouseClick(child(data.button))
        tryVerify(function() { return !popupOpen("catch_deleted") }, 3000)
        tryCompare(child("trip_catch_count"), "text", data.count)
        keyClick(Qt.Key_Escape)
        tryCompare(stack, "depth", 1)
    }

    function test_aFailedCatchDeletionAndAFailedUndoAreSaid() {
        TripPageFixture.addCatch({ id: "c1", title: "Pike", date: "2024-05-01", hour: 9 })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-01", hour: 11 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        TripPageFixture.failJournalSteps(1, "disk full")
        mouseClick(child("delete_catch_c1"))
        tryVerify(function() { return popupOpen("delete_catch_dialog") }, 3000)
        mouseClick(child("delete_catch_dialog_confirm"))
        tryVerify(function() { return popupOpen("snack_bar") }, 3000)
        compare(child("snack_bar_text").text, "Could not delete the catch: disk full")
        compare(child("trip_catch_count").text, "2 catches")
        WindowServices.hideSnackBar()
        tryVerify(function() { return !popupOpen("snack_bar") }, 3000)

        mouseClick(child("delete_catch_c1"))
        tryVerify(function() { return popupOpen("delete_catch_dialog") }, 3000)
        mouseClick(child("delete_catch_dialog_confirm"))
        tryVerify(function() { return popupOpen("catch_deleted") }, 3000)
        tryCompare(child("trip_catch_count"), "text", "1 catch")
        TripPageFixture.failJournalSteps(1, "disk full")
        mouseClick(child("catch_deleted_action"))
        tryVerify(function() { return popupOpen("snack_bar") }, 3000)
        compare(child("snack_bar_text").text, "Could not undo: disk full")
        compare(child("trip_catch_count").text, "1 catch")
        compare(TripPageFixture.catchIds(), ["c2"])
    }

    function openWeatherSheet() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        if (!child("trip_weather_tile").expanded)
            mouseClick(child("trip_weather_tile_header"))
        const button = child("trip_edit_weather")
        tryVerify(function() { return button.visible && button.height > 0 })
        // The list lays itself out again for the opened tile before the button can be hit.
        waitForItemPolished(child("trip_panel_column"))
        waitForRendering(root)
        mouseClick(button)
        tryVerify(function() { return popupOpen("weather_edit_sheet") }, 3000)
        return child("weather_edit_form")
    }
    function setField(name, text) {
        const field = child(name)
        field.text = text
    }

    function test_weatherFormStartsFromTheDay() {
        TripPageFixture.setUnitSystem("imperial")
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", temperatureHighCelsius: 20, temperatureLowCelsius: 10,
                                  windSpeedKmh: 10, windDirectionDegrees: 350, pressureHpa: 1013.25, weatherCode: 56,
                                  conditions: "Light freezing drizzle" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        verify(child("trip_weather_tile").visible)
        verify(!child("trip_fetch_weather").visible)
        openWeatherSheet()
        compare(child("weather_high").text, "68.0")
        compare(child("weather_high").label, "High (°F)")
        compare(child("weather_wind").text, "6.2")
        compare(child("weather_wind").label, "Wind (mph)")
        compare(child("weather_pressure").text, "1013")
        compare(child("weather_wind_dir").currentText, "N (0°)")
        compare(child("weather_conditions").currentIndex, -1) // 56 is not offered

        // "warm" is no temperature: refused under its field, the sheet stays and nothing is stored.
        setField("weather_high", "104")
        setField("weather_low", "warm")
        setField("weather_wind", "inf")
        mouseClick(child("weather_save"))
        tryCompare(child("weather_low"), "errorText", "Enter a number, for example 12.5")
        compare(child("weather_wind").errorText, "Enter a number, for example 12.5")
        compare(child("weather_high").errorText, "")
        verify(popupOpen("weather_edit_sheet"))
        compare(TripPageFixture.storedTripOn("2024-05-01").temperatureLowCelsius, 10)

        // 104 °F is stored as 40 °C; an emptied field clears its value; the stored 56 stays.
        setField("weather_low", "")
        setField("weather_wind", "")
        mouseClick(child("weather_save"))
        tryVerify(function() { return TripPageFixture.storedTripOn("2024-05-01").temperatureHighCelsius === 40 }, 3000)
        const trip = TripPageFixture.tripOn("2024-05-01")
        compare(trip.temperatureHighCelsius, 40)
        compare(trip.temperatureLowCelsius, undefined)
        compare(trip.windSpeedKmh, undefined)
        compare(trip.weatherCode, 56)
        compare(trip.conditions, "Light freezing drizzle")
        // No low temperature left: the summary keeps only the condition.
        tryCompare(child("trip_weather_summary"), "text", "\u{1F326}\uFE0F Light freezing drizzle")
    }

    // Values no day's weather takes are refused under their fields, in the units shown, and the
    // sheet stays with what was typed; corrected, they are stored, and an emptied field clears.
    function test_weatherRefusesImpossibleValues_data() {
        return [
            { tag: "metric", units: "metric",
              typed: { weather_humidity: "150", weather_precipitation: "-1", weather_high: "3", weather_low: "5" },
              errors: { weather_humidity: "Enter a humidity from 0 to 100 %", weather_precipitation: "Enter an amount from 0 to 2000 mm",
                        weather_high: "High must not be below Low" },
              fixed: { weather_humidity: "100", weather_precipitation: "", weather_high: "5" },
              stored: { humidityPercent: 100, precipitationMm: undefined, temperatureHighCelsius: 5, temperatureLowCelsius: 5 } },
            { tag: "imperial", units: "imperial",
              typed: { weather_high: "212", weather_low: "50", weather_wind: "-3", weather_pressure: "800" },
              errors: { weather_high: "Enter a temperature from -130 to 140 °F", weather_wind: "Enter a speed from 0 to 310 mph",
                        weather_pressure: "Enter a pressure from 850 to 1100 hPa" },
              fixed: { weather_high: "41", weather_wind: "0", weather_pressure: "1100" },
              again: { weather_high: "High must not be below Low" },
              fixedAgain: { weather_low: "41" },
              stored: { temperatureHighCelsius: 5, temperatureLowCelsius: 5, windSpeedKmh: 0, pressureHpa: 1100 } },
            // Wind and rain have an upper bound too; a speed whose conversion overflows is refused
            // under its field, never stored as nothing.
            { tag: "metric beyond the records", units: "metric",
              typed: { weather_high: "20", weather_wind: "1e308", weather_precipitation: "2000.5" },
              errors: { weather_wind: "Enter a speed from 0 to 500 km/h", weather_precipitation: "Enter an amount from 0 to 2000 mm" },
              fixed: { weather_wind: "500", weather_precipitation: "2000" },
              stored: { temperatureHighCelsius: 20, windSpeedKmh: 500, precipitationMm: 2000 } },
            { tag: "imperial beyond the records", units: "imperial",
              typed: { weather_high: "50", weather_wind: "1.7e308" },
              errors: { weather_wind: "Enter a speed from 0 to 310 mph" },
              fixed: { weather_wind: "310" },
              stored: { temperatureHighCelsius: 10, windSpeedKmh: 310 * 1.60934 } }
        ]
    }
    function test_weatherRefusesImpossibleValues(data) {
        TripPageFixture.setUnitSystem(data.units)
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", temperatureHighCelsius: 14, temperatureLowCelsius: 8,
                                  humidityPercent: 80, precipitationMm: 1.5, weatherCode: 0, conditions: "Clear sky" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        for (const name in data.typed) setField(name, data.typed[name])
        mouseClick(child("weather_save"))
        for (const name in data.errors)
            tryCompare(child(name), "errorText", data.errors[name], 3000)
        for (const name of ["weather_high", "weather_low", "weather_wind", "weather_pressure", "weather_humidity", "weather_precipitation"]) {
            if (!(name in data.errors)) compare(child(name).errorText, "", name)
            if (name in data.typed) compare(child(name).text, data.typed[name], name + " keeps what was typed")
        }
        verify(popupOpen("weather_edit_sheet"))
        compare(TripPageFixture.storedTripOn("2024-05-01").temperatureHighCelsius, 14)
        compare(TripPageFixture.storedTripOn("2024-05-01").humidityPercent, 80)

        for (const name in data.fixed) setField(name, data.fixed[name])
        if (data.again) {
            mouseClick(child("weather_save"))
            for (const name in data.again)
                tryCompare(child(name), "errorText", data.again[name], 3000)
            verify(popupOpen("weather_edit_sheet"))
            for (const name in data.fixedAgain) setField(name, data.fixedAgain[name])
        }
        mouseClick(child("weather_save"))
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
        tryVerify(function() { return TripPageFixture.storedTripOn("2024-05-01").temperatureHighCelsius !== 14 }, 3000)
        const stored = TripPageFixture.storedTripOn("2024-05-01")
        for (const key in data.stored) {
            if (data.stored[key] === undefined) compare(stored[key], undefined, key)
            else fuzzyCompare(stored[key], data.stored[key], 1e-9, key)
        }
    }

    // The form shows rounded values and compass points: a save without an edit stores what was
    // stored, exactly; a typo in one field is refused there and erases nothing.
    function test_weatherSavedUnchangedKeepsTheStoredValues() {
        TripPageFixture.setUnitSystem("imperial")
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", temperatureHighCelsius: 14.26, temperatureLowCelsius: 8,
                                  windSpeedKmh: 10, windDirectionDegrees: 100, pressureHpa: 1013.25, humidityPercent: 82.5,
                                  precipitationMm: 0.37, weatherCode: 3, conditions: "Overcast" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        compare(child("weather_pressure").text, "1013")
        compare(child("weather_wind_dir").currentText, "E (90°)")
        setField("weather_low", "abc-2x")
        mouseClick(child("weather_save"))
        tryCompare(child("weather_low"), "errorText", "Enter a number, for example 12.5")
        verify(popupOpen("weather_edit_sheet"))
        setField("weather_low", "46.4")
        TripPageFixture.countJournalSteps()
        mouseClick(child("weather_save"))
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
        // The save went through the journal (its step ran) before the stored values are read.
        tryVerify(function() { return TripPageFixture.journalSteps() > 0 }, 3000)
        wait(50)
        const stored = TripPageFixture.storedTripOn("2024-05-01")
        compare(stored.pressureHpa, 1013.25)
        compare(stored.humidityPercent, 82.5)
        compare(stored.windDirectionDegrees, 100)
        compare(stored.windSpeedKmh, 10)
        compare(stored.temperatureHighCelsius, 14.26)
        compare(stored.temperatureLowCelsius, 8)
        compare(stored.precipitationMm, 0.37)
        compare(stored.weatherCode, 3)
    }

    // Enter on a closed list of the form opens it, as on every drop-down, and Enter in the open
    // list picks the entry the arrows are on; Enter in a number field still saves the form.
    function test_enterOpensTheFormsListsAndSavesFromAField_data() {
        return [
            { tag: "Conditions", box: "weather_conditions" },
            { tag: "Wind Dir", box: "weather_wind_dir" }
        ]
    }
    function test_enterOpensTheFormsListsAndSavesFromAField(data) {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 3, conditions: "Overcast", windDirectionDegrees: 90 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        try {
            const box = child(data.box)
            const before = box.currentIndex
            box.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(() => box.popup.opened, 3000, "Enter did not open " + data.tag)
            verify(popupOpen("weather_edit_sheet"), "Enter saved the form")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !box.popup.visible, 3000)
            compare(box.currentIndex, before + 1)
            verify(popupOpen("weather_edit_sheet"))
            verify(box.activeFocus)
            child("weather_high").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
        } finally {
            for (const p of root.overlayHost.openPopups) p.close()
        }
    }

    // At 400 pixels the range a refusal gives wraps under its field instead of being cut, and
    // the field grows to hold it, so it never runs into the row below.
    function test_weatherRangeTextsWrapInANarrowWindow() {
        root.width = 400
        TripPageFixture.setUnitSystem("metric")
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 3 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        try {
            setField("weather_high", "99")
            setField("weather_wind", "9999")
            mouseClick(child("weather_save"))
            tryCompare(child("weather_wind"), "errorText", "Enter a speed from 0 to 500 km/h", 3000)
            for (const name of ["weather_high", "weather_wind"]) {
                const field = child(name)
                const label = child(name + "_error")
                verify(label.visible)
                tryVerify(() => label.lineCount > 1, 3000, name + ": one line of " + label.width + " px")
                verify(!label.truncated, name + " cut short: " + label.text)
                tryVerify(() => label.y + label.height <= field.height + 0.5, 3000,
                          name + ": the text runs out of its field (" + (label.y + label.height) + " of " + field.height + ")")
            }
        } finally {
            for (const p of root.overlayHost.openPopups) p.close()
        }
    }

    function test_aFailedWeatherSaveLeavesThePageAsStored() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", temperatureHighCelsius: 14, temperatureLowCelsius: 8,
                                  weatherCode: 0, conditions: "Clear sky" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const before = child("trip_weather_summary").text
        compare(before, "\u2600\uFE0F Clear sky · 8°C / 14°C")
        openWeatherSheet()
        setField("weather_high", "30")
        TripPageFixture.failJournalSteps(1, "disk full")
        mouseClick(child("weather_save"))
        tryVerify(function() { return popupOpen("snack_bar") }, 3000)
        compare(child("snack_bar_text").text, "Could not save the weather: disk full")
        compare(child("trip_weather_summary").text, before)
        compare(TripPageFixture.tripOn("2024-05-01").temperatureHighCelsius, 14)
        compare(TripPageFixture.storedTripOn("2024-05-01").temperatureHighCelsius, 14)

        // Dismissing the sheet changes nothing; a save that works shows at once.
        openWeatherSheet()
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
        openWeatherSheet()
        setField("weather_high", "16")
        mouseClick(child("weather_save"))
        tryCompare(child("trip_weather_summary"), "text", "\u2600\uFE0F Clear sky · 8°C / 16°C")
    }

    // The weather form's drop-downs show the focus ring when the keys reach them, in both
    // directions, as the number fields beside them do; the one the keys left shows none.
    function test_weatherDropDownsShowTheRingByKeys() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 3 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        try {
            ringsByKeys()
        } finally {
            // A failed check leaves no sheet open for the next test.
            for (const p of root.overlayHost.openPopups) p.close()
        }
    }
    function ringsByKeys() {
        const ringOf = (name) => findChild(child(name), "focus_ring")
        child("weather_high").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Backtab)
        verify(child("weather_conditions").activeFocus)
        verify(ringOf("weather_conditions") !== null && ringOf("weather_conditions").visible, "no ring on Conditions")
        child("weather_wind").forceActiveFocus(Qt.TabFocusReason)
        verify(!ringOf("weather_conditions").visible)
        keyClick(Qt.Key_Tab)
        verify(child("weather_wind_dir").activeFocus)
        verify(ringOf("weather_wind_dir") !== null && ringOf("weather_wind_dir").visible, "no ring on Wind Dir")
        // Drawn round the box itself, not the room above and below it.
        const box = child("weather_wind_dir")
        const ring = ringOf("weather_wind_dir").mapToItem(box, 0, 0)
        verify(ring.y > 0, "the ring stands in the box's margin: " + ring.y)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
    }

    // The drop-downs follow the wheel while they have the keys: over the closed Conditions box it
    // steps through the entries up to "None" and stops there. A box without the keys leaves its
    // value to the wheel's page.
    function test_weatherDropDownsFollowTheWheel() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 80, conditions: "Slight rain showers" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        const box = child("weather_conditions")
        box.forceActiveFocus(Qt.TabFocusReason)
        const code80 = box.currentIndex
        verify(code80 > 10)
        for (let i = 0; i < 20; ++i) mouseWheel(box, box.width / 2, box.height / 2, 0, 120)
        compare(box.currentText, "None")
        mouseWheel(box, box.width / 2, box.height / 2, 0, -120)
        compare(box.currentIndex, 1)
        const direction = child("weather_wind_dir")
        verify(!direction.activeFocus)
        mouseWheel(direction, direction.width / 2, direction.height / 2, 0, -120)
        compare(direction.currentIndex, 0)
        compare(box.currentIndex, 1)
        direction.forceActiveFocus(Qt.TabFocusReason)
        mouseWheel(direction, direction.width / 2, direction.height / 2, 0, -120)
        compare(direction.currentIndex, 1)

        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
    }

    // The open Conditions list inside the weather sheet scrolls under the wheel to its last
    // entries, though the sheet below it is modal; once the list closes the sheet is modal again.
    function test_openConditionsListFollowsTheWheel() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 0, conditions: "Clear sky" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        const sheet = child("weather_edit_sheet")
        const box = child("weather_conditions")
        mouseClick(box)
        tryVerify(function() { return box.popup.opened }, 3000)
        const list = box.popup.contentItem
        // Taller than the window: the list must scroll to show its end.
        verify(list.contentHeight > list.height)
        verify(!list.atYEnd)
        const before = list.contentY
        for (let i = 0; i < 30; ++i) mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
        tryVerify(function() { return list.atYEnd && !list.moving }, 3000)
        verify(list.contentY > before)
        const last = list.itemAtIndex(list.count - 1)
        verify(last !== null)
        verify(last.y + last.height > list.contentY && last.y < list.contentY + list.height)
        // Scrolling picks nothing.
        compare(box.currentText, "Clear sky")

        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !box.popup.visible }, 3000)
        verify(popupOpen("weather_edit_sheet"))
        verify(sheet.modal)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
    }

    // The open lists of the weather sheet stand below their box, as tall as their entries up to
    // a few rows, so the sheet stays in sight around them; their entries read in both themes.
    function test_weatherListsAreSizedAndThemed_data() {
        return [
            { tag: "Conditions, light", box: "weather_conditions", dark: false },
            { tag: "Conditions, dark", box: "weather_conditions", dark: true },
            { tag: "Wind Dir, dark", box: "weather_wind_dir", dark: true }
        ]
    }
    function test_weatherListsAreSizedAndThemed(data) {
        const wasDark = Theme.dark
        verify(ThemeSwitch.setDark(data.dark), "the theme's blend never ended")
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 0, conditions: "Clear sky" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        openWeatherSheet()
        const sheet = child("weather_edit_sheet")
        const box = child(data.box)
        mouseClick(box)
        tryVerify(function() { return box.popup.opened }, 3000)
        const popup = box.popup
        const list = popup.contentItem
        tryVerify(function() { return list.count > 0 && list.itemAtIndex(0) !== null })
        const rowHeight = list.itemAtIndex(0).height
        // The 27 conditions and the nine directions scroll within a list of six rows.
        compare(list.height, Math.min(list.count, 6) * rowHeight)
        verify(popup.height < sheet.height / 2, "the list covers the sheet: " + popup.height + " of " + sheet.height)
        const top = box.mapToItem(null, 0, 0).y
        const listTop = popup.background.mapToItem(null, 0, 0).y
        verify(listTop >= top + box.height || listTop + popup.height <= top, "the list covers its box")
        const panel = popup.background.color
        for (let i = 0; i < Math.min(list.count, 6); ++i) {
            const row = list.itemAtIndex(i)
            const ground = row.background.color.a > 0.5 ? row.background.color : panel
            const ratio = contrast(row.contentItem.color, ground)
            verify(ratio >= 4.5, "entry " + i + " contrast " + ratio.toFixed(2))
        }
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popup.visible }, 3000)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("weather_edit_sheet") }, 3000)
        ThemeSwitch.setDark(wasDark)
    }
    function luminance(c) {
        const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    function test_fetchWeather() {
        // A day without a stored trip: fetching stores one first.
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        verify(child("trip_fetch_weather").visible)
        verify(!child("trip_weather_tile").visible)
        TripPageFixture.weatherStatus(500)
        mouseClick(child("trip_fetch_weather"))
        tryVerify(function() { return popupOpen("snack_bar") }, 5000)
        compare(child("snack_bar_text").text, "Failed to fetch weather data")
        verify(child("trip_fetch_weather").visible)
        WindowServices.hideSnackBar()

        TripPageFixture.weatherStatus(200)
        mouseClick(child("trip_fetch_weather"))
        tryVerify(function() { return child("trip_weather_tile").visible }, 5000)
        verify(TripPageFixture.tripOn("2024-05-01").id !== "")
        verify(TripPageFixture.storedTripOn("2024-05-01").temperatureHighCelsius !== undefined)
    }

    function test_homeRecentTripOpensThePage() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", venueName: "Lough Ree" })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        TripPageFixture.addCatch({ id: "c2", date: "2024-05-03" })
        stack.push(homeComponent, {}, StackView.Immediate)
        const card = findChild(stack.currentItem, "home_recent_1")
        verify(card !== null)
        card.clicked()
        tryCompare(stack, "depth", 3)
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.objectName, "trip_detail_page")
        compare(child("trip_title").text, "May 1, 2024")
        compare(child("trip_title_venue").text, "Lough Ree")
        compare(child("trip_catch_count").text, "1 catch")
    }

    function openPicker(button) {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        mouseClick(child(button))
        tryVerify(function() { return popupOpen("venue_picker_sheet") }, 3000)
        const picker = child("venue_picker")
        tryVerify(function() { return picker.model.nearbySearchDone }, 5000)
        waitForRendering(root)
        return picker
    }

    function test_pickVenue() {
        // A day without a stored trip, near a library venue.
        TripPageFixture.addVenue({ name: "Marsh Lake", latitude: 53.52, longitude: -7.37 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", latitude: 53.52, longitude: -7.37 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        compare(child("trip_venue_name").text, "No venue set")
        verify(!child("trip_venue_not_in_library").visible)

        // Dismissed: nothing happens, no trip is made.
        let picker = openPicker("trip_set_venue")
        verify(!child("venue_picker_none").visible)
        verify(child("venue_picker_suggestion").visible)
        compare(child("venue_picker_suggestion").title, "Marsh Lake")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !popupOpen("venue_picker_sheet") }, 3000)
        compare(TripPageFixture.tripIds(), [])

        // The suggestion: the day's trip is stored first, then named.
        picker = openPicker("trip_set_venue")
        mouseClick(child("venue_picker_suggestion"))
        tryVerify(function() { return child("trip_library_venue").visible }, 3000)
        compare(TripPageFixture.tripOn("2024-05-01").venueName, "Marsh Lake")
        compare(TripPageFixture.storedTripOn("2024-05-01").venueName, "Marsh Lake")
        compare(child("trip_library_venue_name").text, "Marsh Lake")
        compare(child("trip_title_venue").text, "Marsh Lake")

        // The same name again saves nothing.
        TripPageFixture.countJournalSteps()
        picker = openPicker("trip_change_venue")
        verify(child("venue_picker_none").visible)
        compare(picker.model.filteredNames, ["Marsh Lake"])
        picker.done("Marsh Lake")
        tryVerify(function() { return !popupOpen("venue_picker_sheet") }, 3000)
        wait(100)
        compare(TripPageFixture.journalSteps(), 0)

        // "No venue" clears it.
        picker = openPicker("trip_change_venue")
        mouseClick(child("venue_picker_none"))
        tryCompare(child("trip_venue_name"), "text", "No venue set")
        const listed = TripPageFixture.tripOn("2024-05-01").venueName
        const stored = TripPageFixture.storedTripOn("2024-05-01").venueName
        verify(listed === undefined || listed === null, listed)
        verify(stored === undefined || stored === null, stored)
    }

    // The Set Venue sheet by keys: typing right after it opens goes to its filter, and Enter
    // there picks the first venue the filter leaves (marked meanwhile); Down and Up walk every
    // row, each in view with its ring, and Enter picks the row with the keys.
    function test_venueSheetByKeys() {
        TripPageFixture.addVenue({ name: "Marsh Lake", latitude: 53.52, longitude: -7.37 })
        TripPageFixture.addVenue({ name: "Lough Ree", latitude: 53.5, longitude: -8.0 })
        TripPageFixture.addVenue({ name: "Lough Derg", latitude: 52.9, longitude: -8.3 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", latitude: 53.52, longitude: -7.37 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        try {
            venueSheetByKeys()
        } finally {
            for (const p of root.overlayHost.openPopups) p.close()
        }
    }
    function venueSheetByKeys() {
        child("trip_set_venue").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return popupOpen("venue_picker_sheet") }, 3000)
        let picker = child("venue_picker")
        tryVerify(function() { return picker.model.nearbySearchDone }, 5000)
        for (const c of "lough") keyClick(c)
        compare(child("venue_picker_filter").text, "lough")
        compare(picker.model.filteredNames, ["Lough Derg", "Lough Ree"])
        verify(visualChild(picker, "venue_picker_name_0").marked)
        verify(!visualChild(picker, "venue_picker_name_1").marked)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !popupOpen("venue_picker_sheet") }, 3000)
        tryVerify(function() { return TripPageFixture.tripOn("2024-05-01").venueName === "Lough Derg" }, 3000)

        picker = openPicker("trip_change_venue")
        verify(child("venue_picker_filter").activeFocus, "the filter has no keys")
        const list = child("venue_picker_none").parent.parent.parent
        let rows = []
        let item = null
        for (let i = 0; i < 30; ++i) {
            keyClick(Qt.Key_Down)
            item = testCase.Window.activeFocusItem
            verify(item.objectName.startsWith("venue_picker_"), "Down left the rows: " + item)
            verify(findChild(item, "focus_ring").visible, item.objectName + " shows no ring")
            const y = item.mapToItem(list, 0, 0).y
            verify(y >= -0.5 && y + item.height <= list.height + 0.5, item.objectName + " out of view at " + y)
            rows.push(item.objectName)
            if (item.title === "Marsh Lake") break
        }
        compare(item.title, "Marsh Lake")
        compare(rows[0], "venue_picker_none")
        keyClick(Qt.Key_Up)
        verify(testCase.Window.activeFocusItem.objectName === rows[rows.length - 2])
        keyClick(Qt.Key_Tab)
        compare(testCase.Window.activeFocusItem, item)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !popupOpen("venue_picker_sheet") }, 3000)
        tryVerify(function() { return TripPageFixture.tripOn("2024-05-01").venueName === "Marsh Lake" }, 3000)
    }

    // The weather tile's header opens and closes on Enter as on Space.
    function test_weatherTileTogglesOnEnter() {
        TripPageFixture.addTrip({ id: "t1", date: "2024-05-01", weatherCode: 3 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01" })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const tile = child("trip_weather_tile")
        const header = child("trip_weather_tile_header")
        const was = tile.expanded
        header.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(tile.expanded, !was)
        keyClick(Qt.Key_Enter)
        compare(tile.expanded, was)
        keyClick(Qt.Key_Space)
        compare(tile.expanded, !was)
    }

    function test_venuePickerOffersNearbyVenuesTheLibraryLacks() {
        // "lough owel" differs from the catalogue's Lough Owel only in case: not offered.
        TripPageFixture.addVenue({ name: "lough owel", latitude: 53.57, longitude: -7.38 })
        TripPageFixture.addVenue({ name: "Anchor Pond", latitude: 51.0, longitude: -1.0 })
        TripPageFixture.addCatch({ id: "c1", date: "2024-05-01", latitude: 53.52, longitude: -7.37 })
        open({ trip: TripPageFixture.entry("2024-05-01") })
        const picker = openPicker("trip_set_venue")
        const names = picker.model.downloadable.map(function(v) { return v.name })
        verify(names.indexOf("Royal Canal at Mullingar") >= 0, names)
        verify(names.indexOf("Lough Owel") < 0, names)
        verify(child("venue_picker_downloads_heading").visible)
        verify(child("venue_picker_library_heading").visible)
        // Sorted by code units: capitals first.
        compare(picker.model.filteredNames, ["Anchor Pond", "lough owel"])

        // The filter shows matching library names alone.
        child("venue_picker_filter").text = "OWEL"
        compare(picker.model.filteredNames, ["lough owel"])
        verify(!child("venue_picker_downloads_heading").visible)
        verify(!child("venue_picker_suggestion").visible)
        verify(!child("venue_picker_library_heading").visible)
        child("venue_picker_filter").text = ""
        verify(child("venue_picker_downloads_heading").visible)

        // A download is stored in the library and becomes the day's venue.
        const canal = picker.model.downloadable.filter(function(v) { return v.name === "Royal Canal at Mullingar" })[0]
        waitForRendering(root)
        mouseClick(visualChild(picker, "venue_picker_download_" + canal.id))
        tryVerify(function() { return !popupOpen("venue_picker_sheet") }, 5000)
        tryVerify(function() { return TripPageFixture.tripOn("2024-05-01").venueName === "Royal Canal at Mullingar" }, 3000)
        verify(TripPageFixture.venueNames().indexOf("Royal Canal at Mullingar") >= 0)
        tryVerify(function() { return child("trip_library_venue").visible }, 3000)
    }
}
