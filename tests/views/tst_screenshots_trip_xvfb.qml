import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the trip page for review, in a real (virtual) X window: compact and expanded, light
// and dark, with the weather form and the venue picker open. Saved as PNG files in the working
// folder (<build>/screenshots); nothing is compared.
TestCase {
    id: testCase
    name: "TripScreenshots"
    width: 1100
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 1100
        height: 760
        StackView {
            id: stack
            anchors.fill: parent
            initialItem: Item {}
        }
        Item {
            id: pageHost
            function pushPage(page, properties) { return stack.push(page, properties || {}, StackView.Immediate) !== null }
            function popPage() { return stack.depth > 1 ? stack.pop(StackView.Immediate) !== null : false }
        }
    }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
        AppNavigator.host = pageHost
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
    }
    function init() {
        TripPageFixture.setUp()
        // A library lough with an outline, and the day's catches on it.
        TripPageFixture.addVenue({ name: "Lough Corrib", type: "lake", region: "Galway", latitude: 53.44, longitude: -9.25,
                                   boundary: [[53.47, -9.30], [53.48, -9.24], [53.45, -9.19], [53.41, -9.21],
                                              [53.40, -9.27], [53.43, -9.31]] })
        TripPageFixture.addVenue({ name: "Lough Mask", latitude: 53.62, longitude: -9.36 })
        TripPageFixture.addTrip({ id: "t1", date: "2024-06-05", venueName: "Lough Corrib", latitude: 53.44, longitude: -9.25, temperatureHighCelsius: 18.4,
                                  temperatureLowCelsius: 9.2, weatherCode: 2, conditions: "Partly cloudy",
                                  windSpeedKmh: 12.5, windDirectionDegrees: 225, pressureHpa: 1013.25,
                                  humidityPercent: 82.4, precipitationMm: 0.4 })
        TripPageFixture.addCatch({ id: "c1", title: "Brown trout", species: "Brown Trout", date: "2024-06-05", hour: 9,
                                   weightGrams: 1250, method: "Fly", bait: "Olive Nymph",
                                   latitude: 53.455, longitude: -9.262 })
        TripPageFixture.addCatch({ id: "c2", title: "Pike by the reeds", species: "Pike", date: "2024-06-05", hour: 15,
                                   weightGrams: 4100, latitude: 53.428, longitude: -9.231 })
        TripPageFixture.addCatch({ id: "c3", title: "Perch", date: "2024-06-04", latitude: 53.52, longitude: -7.37 })
    }
    function cleanup() {
        WindowServices.hideSnackBar()
        stack.pop(null, StackView.Immediate)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        TripPageFixture.tearDown()
    }

    function child(name) { return findChild(root, name) }
    function shoot(file) {
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400)
        let done = false
        let saved = false
        // The window's content: sheets and dialogs lie in its overlay, above the root.
        verify(root.Window.contentItem.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function cases_data() {
        return [
            { tag: "compact_light", width: 420, dark: false },
            { tag: "compact_dark", width: 420, dark: true },
            { tag: "expanded_light", width: 1100, dark: false },
            { tag: "expanded_dark", width: 1100, dark: true }
        ]
    }

    function test_tripPage_data() { return cases_data() }
    function sizeWindow(width) {
        root.width = width
        root.Window.window.width = width
        tryVerify(function() { return root.Window.window.width === width })
    }

    function test_tripPage(data) {
        Theme.dark = data.dark
        sizeWindow(data.width)
        verify(AppNavigator.push("qrc:/Tarnwick/screens/TripDetailPage.qml",
                                 { trip: TripPageFixture.entry("2024-06-05"), trips: TripPageFixture.entries() }))
        mouseClick(child("trip_weather_tile_header"))
        waitForItemPolished(child("trip_panel_column"))
        waitForRendering(root)
        shoot("trip_page_" + data.tag + ".png")

        mouseClick(child("trip_edit_weather"))
        tryVerify(function() { const s = child("weather_edit_sheet"); return s !== null && s.opened }, 3000)
        shoot("trip_weather_sheet_" + data.tag + ".png")
        // Reached by the keys, the Wind Dir box carries the ring.
        child("weather_wind").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        shoot("trip_weather_sheet_ring_" + data.tag + ".png")
        // The sheet's drop-down lists open, in the theme's colours.
        for (const box of ["weather_conditions", "weather_wind_dir"]) {
            mouseClick(child(box))
            tryVerify(function() { return child(box).popup.opened }, 3000)
            shoot("trip_weather_sheet_" + box.replace("weather_", "") + "_open_" + data.tag + ".png")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !child(box).popup.visible }, 3000)
        }
        // Refused values: each range wraps whole under its field.
        child("weather_high").text = "99"
        child("weather_wind").text = "9999"
        child("weather_pressure").text = "20"
        mouseClick(child("weather_save"))
        tryVerify(function() { return child("weather_wind").errorText !== "" }, 3000)
        shoot("trip_weather_sheet_errors_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        waitForRendering(root)

        mouseClick(child("trip_change_venue"))
        tryVerify(function() { const s = child("venue_picker_sheet"); return s !== null && s.opened }, 3000)
        tryVerify(function() { return child("venue_picker").model.nearbySearchDone }, 5000)
        shoot("trip_venue_sheet_" + data.tag + ".png")
        // Typed at once into the filter: the first venue left is marked for Enter.
        for (const c of "lough") keyClick(c)
        shoot("trip_venue_sheet_filtered_" + data.tag + ".png")
        // A row the arrows reached carries the ring.
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        shoot("trip_venue_sheet_row_ring_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const s = child("venue_picker_sheet"); return s === null || !s.opened }, 3000)
        waitForRendering(root)

        // A catch deleted: F6 takes the keys onto the snack bar's Undo.
        child("delete_catch_c2").clicked()
        tryVerify(function() { const d = child("delete_catch_dialog"); return d !== null && d.opened }, 3000)
        mouseClick(child("delete_catch_dialog_confirm"))
        tryVerify(function() { const b = child("catch_deleted"); return b !== null && b.opened }, 3000)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        keyClick(Qt.Key_F6)
        shoot("trip_snack_undo_ring_" + data.tag + ".png")
        keyClick(Qt.Key_Tab)
        shoot("trip_snack_close_ring_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        // Tab round the page's controls reaches Undo after the last of them.
        for (let i = 0; i < 60 && !child("catch_deleted_action").activeFocus; ++i) keyClick(Qt.Key_Tab)
        verify(child("catch_deleted_action").activeFocus)
        shoot("trip_snack_undo_tab_ring_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        // A long text with advice wraps whole.
        WindowServices.showSnackBar("Another Tarnwick window has used this library since. This window stopped writing to it. "
                                    + "Close the other window, then open the library again here to go on.")
        tryVerify(function() { const b = child("snack_bar"); return b !== null && b.opened }, 3000)
        shoot("trip_snack_long_" + data.tag + ".png")
    }

    function test_dayWithoutWeather_data() { return [cases_data()[0], cases_data()[3]] }
    function test_dayWithoutWeather(data) {
        Theme.dark = data.dark
        sizeWindow(data.width)
        verify(AppNavigator.push("qrc:/Tarnwick/screens/TripDetailPage.qml", { trip: TripPageFixture.entry("2024-06-04") }))
        shoot("trip_page_no_weather_" + data.tag + ".png")
        waitForRendering(root)
        mouseClick(child("trip_set_venue"))
        tryVerify(function() { const s = child("venue_picker_sheet"); return s !== null && s.opened }, 3000)
        tryVerify(function() { return child("venue_picker").model.nearbySearchDone }, 5000)
        shoot("trip_venue_sheet_downloads_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const s = child("venue_picker_sheet"); return s === null || !s.opened }, 3000)
    }
}
