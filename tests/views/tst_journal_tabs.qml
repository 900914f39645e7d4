import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The Home and Catches tabs over a small real journal: the grid's columns by window width, the
// home layouts, the calendar's "Show all", the month and year picker with its limits, and the
// filter sheet.
TestCase {
    id: testCase
    name: "JournalTabs"
    width: 1000
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component { id: tripsComponent; FishingTripsScreen { anchors.fill: parent } }
    // The screen in a box that has no size yet, as a tab shown before its layout settles.
    Component {
        id: unsizedTripsComponent
        Item {
            property alias screen: unsized
            width: 0
            height: 0
            FishingTripsScreen { id: unsized; anchors.fill: parent }
        }
    }
    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }
    Component { id: smallHomeComponent; HomeScreen { width: 500; height: 500; windowWidth: 500 } }
    Component { id: statsComponent; SpeciesStatsScreen { anchors.fill: parent } }
    // Stands for the window's page stack: keeps the pages pushed.
    Item {
        id: recordingHost
        property var pushed: []
        // The day of each page pushed, as its card's key.
        property var days: []
        function pushPage(page, properties) {
            pushed = pushed.concat([String(page).split("/").pop()])
            const day = properties && properties.day ? properties.day : null
            days = days.concat([day ? "trip_card_" + day.getFullYear() + "-" + (day.getMonth() + 1) + "-" + day.getDate() : ""])
            return true
        }
        function popPage() { return false }
    }

    function init() {
        JournalFixture.open("2024-05-20T12:00")
        JournalFixture.addTrip("t1", "2024-05-02T00:00", "Marsh Lake", 61, 8, 14)
        JournalFixture.addCatch("a1", "2024-05-02T09:00", "Pike", 7000, 900)
        JournalFixture.addCatch("a2", "2024-05-02T10:00", "Perch", 400)
        JournalFixture.addCatch("a3", "2024-05-02T11:00", "Pike")
        JournalFixture.addCatch("b1", "2024-05-09T09:00", "Roach", 0, 250)
        JournalFixture.addCatch("c1", "2023-08-05T09:00", "Pike", 5000)
    }
    function cleanup() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }
    function cleanupTestCase() {
        JournalFixture.close()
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

    // Opens the calendar view and waits until its cells are laid out.
    function openCalendar(trips) {
        mouseClick(find(trips, "trips_calendar_toggle"))
        tryVerify(function() { const d = find(trips, "calendar_day_1"); return d !== null && d.width > 0 && d.height > 0 })
        waitForRendering(trips)
    }

    function make(component) {
        return createTemporaryObject(component, root)
    }

    function test_gridColumns_data() {
        return [
            { tag: "599", width: 599, columns: 2 },
            { tag: "600", width: 600, columns: 3 },
            { tag: "840", width: 840, columns: 3 },
            { tag: "841", width: 841, columns: 5 }
        ]
    }
    function test_gridColumns(data) {
        const trips = make(tripsComponent)
        trips.windowWidth = data.width
        const grid = find(trips, "trips_grid")
        compare(grid.columns, data.columns)
        compare(grid.count, 3)
        tryVerify(function() { return find(trips, "trip_card_2024-5-2") !== null })
        // The newest day first.
        compare(grid.itemAtIndex(0).objectName, "trip_card_2024-5-9")
        compare(find(trips, "trip_card_2024-5-2").width, grid.cellWidth - 8)
    }

    // A grid that gets its days before its width makes no cards (and says nothing of their
    // size), then fills its rows once the width comes.
    function test_gridWaitsForItsWidth() {
        const box = make(unsizedTripsComponent)
        const grid = find(box.screen, "trips_grid")
        compare(grid.count, 3)
        waitForRendering(root)
        compare(grid.itemAtIndex(0), null)
        box.width = 700
        box.height = 600
        tryVerify(function() { return grid.itemAtIndex(0) !== null })
        compare(grid.itemAtIndex(0).objectName, "trip_card_2024-5-9")
        compare(grid.itemAtIndex(2).width, grid.cellWidth - 8)
    }

    function test_searchAndEmptyResult() {
        const trips = make(tripsComponent)
        const field = find(trips, "trips_search_field")
        field.forceActiveFocus()
        keyClick("z")
        keyClick("z")
        compare(trips.model.searchQuery, "zz")
        tryCompare(find(trips, "trips_no_results_text"), "text", "No results for \"zz\"")
        verify(find(trips, "trips_clear_search").visible)
        mouseClick(find(trips, "trips_search_clear"))
        compare(trips.model.searchQuery, "")
        compare(field.text, "")
        verify(find(trips, "trips_grid").visible)
    }

    function test_filterSheet() {
        const trips = make(tripsComponent)
        mouseClick(find(trips, "trips_filter_toggle"))
        tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s !== null && s.opened }, 3000)
        const sheet = find(root, "trips_filter_sheet")
        verify(find(sheet, "trips_filter_year_row").visible) // trips in 2023 and 2024
        verify(!find(sheet, "trips_filter_clear_all").visible)
        mouseClick(find(sheet, "trips_filter_year_2023"))
        mouseClick(find(sheet, "trips_filter_year_2024"))
        compare(trips.model.yearFilter, 2024)
        verify(find(sheet, "trips_filter_year_2024").checked)
        verify(!find(sheet, "trips_filter_year_2023").checked)
        verify(find(sheet, "trips_filter_clear_all").visible)
        // The chip above the grid, and the dot on the filter button.
        verify(find(trips, "trips_chip_year").visible)
        compare(find(trips, "trips_chip_year").text, "2024")
        verify(find(trips, "trips_filter_dot").visible)
        compare(find(trips, "trips_grid").count, 2)
        mouseClick(find(sheet, "trips_filter_sheet_clear"))
        tryVerify(function() { const s = find(root, "trips_filter_sheet"); return s === null || !s.opened }, 3000)
        verify(!trips.model.filterActive)
        verify(!find(trips, "trips_active_chips").visible)
    }

    function test_calendarShowAll() {
        const trips = make(tripsComponent)
        trips.windowWidth = 600
        openCalendar(trips)
        const header = find(trips, "trips_calendar_header")
        compare(header.text, "2 sessions this month")
        const showAll = find(trips, "trips_calendar_show_all")
        verify(!showAll.visible)
        mouseClick(find(trips, "calendar_day_9"))
        compare(header.text, "Thu, May 9, 2024")
        verify(showAll.visible)
        compare(find(trips, "trips_calendar_list").count, 1)
        mouseClick(find(trips, "calendar_day_10"))
        compare(find(trips, "trips_calendar_empty").text, "No session on this day")
        mouseClick(showAll)
        verify(!showAll.visible)
        compare(header.text, "2 sessions this month")
        // Stepping on clears nothing but the day and counts the new month.
        mouseClick(find(trips, "calendar_next"))
        compare(header.text, "0 sessions this month")
        compare(trips.model.month, 6)
        compare(find(trips, "calendar_stat_sessions_value").text, "0")
    }

    function test_monthPickerFromTheCalendar() {
        const trips = make(tripsComponent)
        openCalendar(trips)
        mouseClick(find(trips, "calendar_title"))
        tryVerify(function() { const d = find(root, "month_year_picker"); return d !== null && d.opened }, 3000)
        const dialog = find(root, "month_year_picker")
        compare(find(dialog, "picker_year").text, "2024")
        verify(find(dialog, "year_next").enabled)
        mouseClick(find(dialog, "year_prev"))
        mouseClick(find(dialog, "month_12"))
        tryVerify(function() { const d = find(root, "month_year_picker"); return d === null || !d.opened }, 3000)
        compare(find(trips, "calendar_title").text, "December 2023")
        compare(trips.model.year, 2023)
        compare(trips.model.month, 12)
        compare(find(trips, "trips_calendar_header").text, "0 sessions this month")
    }

    // Tab reaches the month's title after the previous-month button, with its ring; Enter or
    // Space opens the month picker there.
    function test_monthTitleByKeys_data() {
        return [{ tag: "Enter", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space }]
    }
    function test_monthTitleByKeys(data) {
        const trips = make(tripsComponent)
        openCalendar(trips)
        find(trips, "calendar_prev").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        const title = find(trips, "calendar_title")
        tryVerify(function() { return title.activeFocus }, 3000, "Tab skips the month's title")
        verify(findChild(title, "focus_ring").visible)
        keyClick(data.key)
        let dialog = null
        tryVerify(function() { dialog = find(root, "month_year_picker"); return dialog !== null && dialog.opened }, 3000)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const d = find(root, "month_year_picker"); return d === null || !d.opened }, 3000)
    }

    function test_monthYearPickerLimits_data() {
        return [
            { tag: "2025 in 2024", year: 2025, month: 3, prev: true, next: false, highlighted: "month_3" },
            { tag: "2000", year: 2000, month: 1, prev: false, next: true, highlighted: "month_1" },
            { tag: "before 2000", year: 1998, month: 6, prev: false, next: true, highlighted: "month_6" },
            { tag: "after next year", year: 2031, month: 6, prev: true, next: false, highlighted: "month_6" }
        ]
    }
    function test_monthYearPickerLimits(data) {
        const trips = make(tripsComponent) // the calendar model hands out the picker's action
        openCalendar(trips)
        const calendar = find(trips, "trips_calendar")
        calendar.model.pickMonth(data.year, data.month)
        calendar.model.openPicker()
        tryVerify(function() { const d = find(root, "month_year_picker"); return d !== null && d.opened }, 3000)
        const dialog = find(root, "month_year_picker")
        compare(find(dialog, "year_prev").enabled, data.prev)
        compare(find(dialog, "year_next").enabled, data.next)
        compare(find(dialog, "month_1").contentItem.text, "Jan")
        compare(find(dialog, data.highlighted).contentItem.font.bold, true)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const d = find(root, "month_year_picker"); return d === null || !d.opened }, 3000)
        compare(trips.model.year, data.year) // dismissing calls nothing
    }

    // The months by keys: Tab reaches them with a ring, the arrows move between them (stopping at
    // the grid's ends) and Enter or Space chooses one.
    function test_monthPickerByKeys_data() {
        return [
            { tag: "Right, Down, Enter", keys: [Qt.Key_Right, Qt.Key_Down], choose: Qt.Key_Return, month: 6 },
            { tag: "Left and Up stop at January, keypad Enter", keys: [Qt.Key_Left, Qt.Key_Up], choose: Qt.Key_Enter, month: 1 },
            { tag: "Down stops at the last row, Space", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Left], choose: Qt.Key_Space, month: 8 }
        ]
    }
    function test_monthPickerByKeys(data) {
        const trips = make(tripsComponent)
        openCalendar(trips)
        mouseClick(find(trips, "calendar_title"))
        tryVerify(function() { const d = find(root, "month_year_picker"); return d !== null && d.opened }, 3000)
        const dialog = find(root, "month_year_picker")
        const first = find(dialog, "month_1")
        for (let i = 0; i < 6 && !first.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(first.activeFocus, "Tab never reached the months")
        verify(findChild(first, "focus_ring").visible)
        for (const key of data.keys)
            keyClick(key)
        const tile = find(dialog, "month_" + data.month)
        verify(tile.activeFocus)
        verify(findChild(tile, "focus_ring").visible)
        keyClick(data.choose)
        tryVerify(function() { const d = find(root, "month_year_picker"); return d === null || !d.opened }, 3000)
        compare(trips.model.year, 2024)
        compare(trips.model.month, data.month)
    }

    function test_weekView() {
        const trips = make(tripsComponent)
        openCalendar(trips)
        mouseClick(find(trips, "calendar_day_2"))
        mouseClick(find(trips, "calendar_view_toggle"))
        compare(find(trips, "calendar_title").text, "29 Apr - 5 May 2024")
        verify(find(trips, "week_row_3") !== null)
        waitForRendering(trips) // the rows take their places
        mouseClick(find(trips, "calendar_next"))
        compare(find(trips, "calendar_title").text, "6 May - 12 May 2024")
        compare(trips.model.selectedDate.getDate(), 6)
    }

    // Tab and Shift+Tab through compact Home in a small window: every control the keys reach,
    // the mini calendar's arrows and the personal bests included, is scrolled into view.
    function test_compactHomeKeepsTheFocusInView() {
        JournalFixture.addPendingPhotos(2)
        const home = make(smallHomeComponent)
        tryVerify(function() { return find(home, "home_scroll") !== null && find(home, "home_cal_next") !== null
                                      && find(home, "home_recent_0") !== null && find(home, "home_pb_0") !== null }, 5000)
        const scroll = find(home, "home_scroll")
        waitForRendering(home)
        verify(scroll.contentHeight > scroll.height)
        home.forceActiveFocus()
        const reached = []
        for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
            for (let i = 0; i < 50; ++i) {
                keyClick(key)
                const item = testCase.Window.activeFocusItem
                let inside = false
                for (let p = item; p; p = p.parent) if (p === scroll.contentItem) inside = true
                if (!inside) continue
                const at = item.mapToItem(scroll, 0, 0)
                verify(at.y >= -0.5 && at.y + item.height <= scroll.height + 0.5,
                       (item.objectName || item) + " out of view at y " + at.y)
                verify(at.x >= -0.5 && at.x + item.width <= scroll.width + 0.5,
                       (item.objectName || item) + " out of view at x " + at.x)
                if (reached.indexOf(item.objectName) < 0) reached.push(item.objectName)
            }
        }
        verify(reached.indexOf("home_cal_next") >= 0, reached)
        verify(reached.indexOf("home_recent_0") >= 0, reached)
    }

    function test_homeLayouts_data() {
        return [
            { tag: "840", width: 840, compact: true },
            { tag: "841", width: 841, compact: false }
        ]
    }
    function test_homeLayouts(data) {
        JournalFixture.addPendingPhotos(3)
        const home = make(homeComponent)
        home.windowWidth = data.width
        tryCompare(home, "expanded", !data.compact)
        tryVerify(function() { return (find(home, "home_add_photo_cta") !== null) === data.compact })
        tryVerify(function() { return (find(home, "home_left_column") !== null) === !data.compact })
        compare(find(home, "home_scroll") !== null, data.compact)
        compare(find(home, "home_stat_catches_value").text, "5")
        compare(find(home, "home_stat_species_value").text, "3")
        compare(find(home, "home_stat_sessions_value").text, "3")
        compare(find(home, "home_stat_venues_value").text, "1")
        compare(find(home, "home_pending_title").text, "3 photos need attention")
        compare(find(home, "home_pbs_list").count, 3)
        verify(find(home, "home_recent_2") !== null)
        compare(find(home, "home_cal_title").text, "May 2024")
        // The month grid follows the page's first frame.
        tryVerify(function() { return find(home, "home_calendar") !== null })
        const grid = find(home, "home_calendar")
        verify(find(grid, "calendar_day_31") !== null)
        find(home, "home_cal_next").clicked()
        compare(find(home, "home_cal_title").text, "June 2024")
        // Same five rows: the cells change in place, the 31st is gone.
        compare(find(home, "home_calendar"), grid)
        compare(find(grid, "calendar_day_31"), null)
        verify(find(grid, "calendar_day_30") !== null)
        // A new layout starts its calendar at the present month again.
        home.windowWidth = data.compact ? 1000 : 500
        tryVerify(function() { return (find(home, "home_left_column") !== null) === data.compact })
        tryCompare(find(home, "home_cal_title"), "text", "May 2024")
    }

    function test_homeWithoutData() {
        JournalFixture.open("2024-05-20T12:00")
        const home = make(homeComponent)
        verify(!find(home, "home_pending_banner").visible)
        verify(find(home, "home_no_trips").visible)
        compare(find(home, "home_stat_catches_value").text, "0")
        const stats = make(statsComponent)
        verify(find(stats, "species_stats_empty").visible)
    }

    function test_pagesOpened() {
        AppNavigator.host = recordingHost
        recordingHost.pushed = []
        const trips = make(tripsComponent)
        mouseClick(find(trips, "trips_species_stats"))
        const home = make(homeComponent)
        home.windowWidth = 500
        tryVerify(function() { return find(home, "home_view_all_stats") !== null })
        find(home, "home_view_all_stats").clicked()
        compare(recordingHost.pushed, ["SpeciesStatsScreen.qml", "SpeciesStatsScreen.qml"])
        // "See all" switches tabs; it pushes nothing.
        find(home, "home_see_all_trips").clicked()
        compare(recordingHost.pushed.length, 2)
        AppNavigator.host = null
    }

    // A long log scrolls through a few cards handed from row to row, each showing the day of its
    // cell and opening that day; the last row's spare cells show and open nothing.
    function test_gridHandsItsCardsOnAsItScrolls() {
        const first = new Date(2022, 0, 1, 9)
        const expected = ["trip_card_2024-5-9", "trip_card_2024-5-2", "trip_card_2023-8-5"]
        for (let d = 60; d >= 0; --d) {
            const day = new Date(first.getTime() + d * 86400000)
            JournalFixture.addCatch("s" + d, Qt.formatDateTime(day, "yyyy-MM-ddThh:mm"), "Rudd")
            expected.push("trip_card_" + day.getFullYear() + "-" + (day.getMonth() + 1) + "-" + day.getDate())
        }
        AppNavigator.host = recordingHost
        recordingHost.pushed = []
        recordingHost.days = []
        const trips = make(tripsComponent)
        trips.windowWidth = 700 // three columns
        const grid = find(trips, "trips_grid")
        tryVerify(function() { return grid.count === 64 && grid.itemAtIndex(0) !== null })
        compare(grid.columns, 3)
        const seen = new Set()
        let shownAtOnce = 0
        for (let y = grid.contentY; ; y = Math.min(y + grid.cellHeight / 2, grid.contentHeight - grid.height)) {
            grid.contentY = y
            waitForRendering(grid)
            let shown = 0
            for (let i = 0; i < grid.count; ++i) {
                const card = grid.itemAtIndex(i)
                if (!card || !card.visible) continue
                ++shown
                seen.add(card)
                compare(card.objectName, expected[i], "card " + i)
            }
            shownAtOnce = Math.max(shownAtOnce, shown)
            if (y >= grid.contentHeight - grid.height) break
        }
        verify(shownAtOnce > 0)
        // Cards for what one screen shows and a row more, not one for every day passed.
        verify(seen.size <= shownAtOnce + grid.columns, seen.size + " cards for " + grid.count + " days")
        // The last card opens its own day.
        const last = grid.itemAtIndex(63)
        verify(last !== null && last.visible)
        compare(last.objectName, "trip_card_2022-1-1")
        mouseClick(last)
        compare(recordingHost.pushed, ["TripDetailPage.qml"])
        compare(recordingHost.days, ["trip_card_2022-1-1"])
        // The two spare cells beside it: nothing shown, and a click there opens nothing.
        for (const column of [1, 2]) {
            const spare = grid.itemAtCell(Qt.point(column, 21))
            verify(spare === null || !spare.visible, "spare cell " + column)
            const at = last.mapToItem(grid, last.width / 2 + column * grid.cellWidth, last.height / 2)
            mouseClick(grid, at.x, at.y)
        }
        compare(recordingHost.pushed, ["TripDetailPage.qml"])
        AppNavigator.host = null
    }

    // The arrow keys move the grid's current card: it shows the focus ring and is scrolled into
    // view, so Enter opens the trip the angler sees selected.
    function test_gridCurrentCardShowsItsRingInView() {
        for (let d = 1; d <= 27; ++d)
            JournalFixture.addCatch("g" + d, "2024-04-" + (d < 10 ? "0" : "") + d + "T09:00", "Bream")
        AppNavigator.host = recordingHost
        recordingHost.pushed = []
        const trips = make(tripsComponent)
        const grid = find(trips, "trips_grid")
        tryVerify(function() { return grid.count === 30 && grid.itemAtIndex(0) !== null })
        waitForRendering(trips)
        function ringOnCurrent() {
            const ring = grid.highlightItem ? findChild(grid.highlightItem, "focus_ring") : null
            if (!ring || !ring.visible) return false
            const at = ring.mapToItem(grid.contentItem, 0, 0)
            const card = grid.itemAtIndex(grid.currentIndex)
            if (!card) return false
            const cardAt = card.mapToItem(grid.contentItem, 0, 0)
            return Math.abs(at.x - cardAt.x) < 0.5 && Math.abs(at.y - cardAt.y) < 0.5
                   && Math.abs(ring.width - card.width) < 0.5 && Math.abs(ring.height - card.height) < 0.5
        }
        function currentInView() {
            const card = grid.itemAtIndex(grid.currentIndex)
            return card !== null && card.visible && card.y >= grid.contentY - 0.5
                   && card.y + card.height <= grid.contentY + grid.height + 0.5
        }
        // Tab from the search field reaches the grid: its first card is current.
        find(trips, "trips_search_field").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(grid.activeFocus)
        compare(grid.currentIndex, 0)
        verify(ringOnCurrent())
        for (const step of [[Qt.Key_Right, 1], [Qt.Key_Down, 6], [Qt.Key_Down, 11], [Qt.Key_Down, 16],
                            [Qt.Key_Down, 21], [Qt.Key_Left, 20], [Qt.Key_Down, 25]]) {
            keyClick(step[0])
            compare(grid.currentIndex, step[1])
            tryVerify(currentInView, 1000, "card " + step[1] + " in view")
            verify(ringOnCurrent(), "ring on card " + step[1])
        }
        verify(grid.contentY > 0)
        keyClick(Qt.Key_Return)
        compare(recordingHost.pushed, ["TripDetailPage.qml"])
        // Away from the grid, no ring.
        find(trips, "trips_search_field").forceActiveFocus(Qt.TabFocusReason)
        verify(!ringOnCurrent())
        // Another list of days starts again at its first card.
        trips.model.searchQuery = "apr"
        tryCompare(grid, "count", 27)
        compare(grid.currentIndex, 0)
        AppNavigator.host = null
    }

    // The texts shown in the window's popups (the tooltips).
    function overlayTexts() {
        const top = testCase.Window.window.contentItem
        let overlay = null
        for (let i = 0; i < top.children.length && !overlay; ++i)
            if (String(top.children[i]).startsWith("QQuickOverlay")) overlay = top.children[i]
        if (!overlay) return []
        const out = []
        const walk = function(node) {
            if (!node.visible) return
            if (typeof node.text === "string" && node.text !== "") out.push(node.text)
            for (let i = 0; i < node.children.length; ++i) walk(node.children[i])
        }
        walk(overlay)
        return out
    }

    // A view toggle's tooltip names the view a click leads to, also while it is shown across the
    // click that changes the view, and when the click came before the tooltip's delay ran out.
    function test_viewToggleTooltipsFollowTheView_data() {
        return [
            { tag: "grid and calendar", toggle: "trips_calendar_toggle", calendar: false, before: "Calendar view", after: "Grid view" },
            { tag: "month and week", toggle: "calendar_view_toggle", calendar: true, before: "Week view", after: "Month view" },
            { tag: "grid and calendar, clicked at once", toggle: "trips_calendar_toggle", calendar: false,
              before: "Calendar view", after: "Grid view", early: true },
            { tag: "month and week, clicked at once", toggle: "calendar_view_toggle", calendar: true,
              before: "Week view", after: "Month view", early: true }
        ]
    }
    function test_viewToggleTooltipsFollowTheView(data) {
        const trips = make(tripsComponent)
        if (data.calendar) openCalendar(trips)
        const toggle = find(trips, data.toggle)
        mouseMove(toggle, toggle.width / 2, toggle.height / 2)
        if (!data.early)
            tryVerify(function() { return overlayTexts().indexOf(data.before) >= 0 }, 5000, data.before)
        mouseClick(toggle)
        tryVerify(function() { const t = overlayTexts(); return t.indexOf(data.after) >= 0 && t.indexOf(data.before) < 0 }, 5000,
                  data.after + " after the click, shown: " + overlayTexts())
        mouseMove(root, 5, root.height - 5)
        tryVerify(function() { return overlayTexts().indexOf(data.after) < 0 }, 2000)
        const again = find(trips, data.toggle)
        mouseMove(again, again.width / 2, again.height / 2)
        tryVerify(function() { return overlayTexts().indexOf(data.after) >= 0 }, 5000, data.after + " on a new hover")
    }

    function test_speciesStats() {
        const stats = make(statsComponent)
        compare(find(stats, "species_stats_species_value").text, "3")
        compare(find(stats, "species_stats_catches_value").text, "5")
        compare(find(stats, "species_stats_top_value").text, "Pike")
        tryVerify(function() { return find(stats, "species_card_2") !== null })
        compare(find(find(stats, "species_card_1"), "species_card_bar").value, 1 / 3)
    }
}
