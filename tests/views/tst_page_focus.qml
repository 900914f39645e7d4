import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The keys follow the page on the window's real page stack: a page opened by a click takes Esc and
// the arrows at once, every pushed page goes back on Esc, and a page uncovered by a pop or by a
// closing sheet or dialog takes the keys again.
TestCase {
    id: testCase
    name: "PageFocus"
    width: 1000
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
        PageStack {
            id: stack
            anchors.fill: parent
        }
    }
    Component { id: homeComponent; HomeScreen {} }
    SignalSpy { id: clickSpy; signalName: "clicked" }

    function init() {
        JournalFixture.open("2024-05-20T12:00")
        JournalFixture.addTrip("t1", "2024-05-02T00:00", "Marsh Lake", 61, 8, 14)
        JournalFixture.addCatch("a1", "2024-05-02T09:00", "Pike", 7000, 900)
        JournalFixture.addCatch("a2", "2024-05-02T10:00", "Pike", 3000)
        JournalFixture.addPendingPhotos(2)
        AppNavigator.host = stack
        stack.push(homeComponent, {}, StackView.Immediate)
        // The window's width gives the two-column layout, which replaces the one-column layout the
        // page starts with at no width; wait until that one is gone too, or a card found in it is
        // destroyed under the test.
        tryVerify(function() {
            return find(home(), "home_left_column") !== null && find(home(), "home_scroll") === null
        }, 3000, "the two-column layout alone")
        // The journal loads its trips, catches and pending photos in turns of their own, and a
        // load may make the cards again: wait for the whole journal on the page.
        tryVerify(function() {
            const card = find(home(), "home_recent_0")
            return card !== null && card.catchLabel.indexOf("2") >= 0 && find(home(), "home_pb_0") !== null
                && find(home(), "home_pending_banner") !== null
        }, 5000, "the journal shown whole")
        wait(20)
    }
    function cleanup() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        stack.clear(StackView.Immediate)
        AppNavigator.host = null
    }
    function cleanupTestCase() {
        JournalFixture.close()
    }

    // findChild that also walks the content of flickables, loaders and popups.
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
    function home() { return stack.get(0) }
    // True when the window's key focus lies on `page` or inside it.
    function keysReach(page) {
        for (let p = testCase.Window.activeFocusItem; p; p = p.parent)
            if (p === page) return true
        return false
    }
    function settled() {
        tryCompare(stack, "busy", false, 3000)
        wait(20)
    }
    function clickOn(name) {
        let target = null
        tryVerify(function() { target = find(stack.currentItem, name); return target !== null && target.visible }, 3000,
                  name + " shown")
        reveal(target)
        // Scrolling may rebuild a list's rows: click the one shown now.
        tryVerify(function() { target = find(stack.currentItem, name); return target !== null && target.visible }, 3000)
        mouseClick(target)
        settled()
    }
    // Scrolls the lists and pages that hold `target` until it lies in the window.
    function reveal(target) {
        for (let p = target.parent; p; p = p.parent) {
            if (p.contentY === undefined || p.contentHeight === undefined || !p.contentItem) continue
            const y = target.mapToItem(p.contentItem, 0, 0).y
            p.contentY = Math.max(0, Math.min(p.contentHeight - p.height, y - 16))
        }
        wait(20)
    }

    // Each page opened by a click (and each page it opens in turn) takes Esc at once; every Esc
    // goes back one page, and the page uncovered takes the keys again.
    function test_pagesOpenedByClickTakeEscape_data() {
        return [
            { tag: "recent trip", clicks: ["home_recent_0"], pages: ["trip_detail_page"] },
            { tag: "pending photos banner", clicks: ["home_pending_banner"], pages: ["pending_photos_screen"] },
            { tag: "personal best viewer", clicks: ["home_pb_0"], pages: ["catch_gallery"] },
            { tag: "species stats", clicks: ["home_view_all_stats"], pages: ["species_stats_screen"] },
            { tag: "settings, about", clicks: ["home_settings", "settings_about"], pages: ["settings_screen", "about_screen"] },
            { tag: "settings, questions and answers", clicks: ["home_settings", "settings_faq"], pages: ["settings_screen", "faq_screen"] }
        ]
    }
    function test_pagesOpenedByClickTakeEscape(data) {
        for (let i = 0; i < data.clicks.length; ++i) {
            clickOn(data.clicks[i])
            compare(stack.depth, i + 2)
            compare(stack.currentItem.objectName, data.pages[i])
            verify(keysReach(stack.currentItem), data.pages[i] + " has no key focus")
        }
        for (let i = data.pages.length - 1; i >= 0; --i) {
            keyClick(Qt.Key_Escape)
            settled()
            compare(stack.depth, i + 1, "Esc on " + data.pages[i])
            verify(keysReach(stack.currentItem), "the uncovered page has no key focus")
        }
        // Esc on the page at the root of the stack goes nowhere.
        keyClick(Qt.Key_Escape)
        settled()
        compare(stack.depth, 1)
    }

    // The catalogue venue page, a top-bar page too, goes back on Esc.
    function test_catalogueVenuePageGoesBackOnEscape() {
        VenueFixture.start()
        try {
            verify(AppNavigator.push("qrc:/Tarnwick/venues/screens/SharedVenueDetailScreen.qml",
                                     { venuePackage: VenueFixture.package("ie-lough-derg") }))
            settled()
            compare(stack.currentItem.objectName, "shared_venue_detail")
            verify(keysReach(stack.currentItem))
            keyClick(Qt.Key_Escape)
            settled()
            compare(stack.depth, 1)
        } finally {
            stack.clear(StackView.Immediate)
            VenueFixture.stop()
        }
    }

    // A page's own menu closed by Esc leaves the keys with the page: the next Esc goes back.
    function test_pageMenuClosedByEscapeLeavesTheKeys() {
        const venue = VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 })
        verify(AppNavigator.push("qrc:/Tarnwick/venues/screens/VenueProfileScreen.qml", { venue: venue }))
        settled()
        const page = stack.currentItem
        compare(page.objectName, "venue_profile_screen")
        clickOn("venue_profile_menu")
        const menu = find(page, "venue_profile_menu_popup")
        tryVerify(function() { return menu.opened }, 3000)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !menu.visible }, 3000)
        verify(keysReach(page), "the page has no key focus after its menu closed")
        keyClick(Qt.Key_Escape)
        settled()
        compare(stack.depth, 1)
    }

    // A question whose answer removes the angler's data opens on Cancel: the repeats of a held
    // Enter answer nothing, and the next Enter cancels; only the mouse removes.
    function test_removalQuestionsStartOnCancel_data() {
        return [
            { tag: "venue, Remove from library", dialog: "venue_remove_dialog" },
            { tag: "pending photo, Delete", dialog: "pending_delete_dialog" }
        ]
    }
    function test_removalQuestionsStartOnCancel(data) {
        const venue = data.dialog === "venue_remove_dialog"
        let remaining
        if (venue) {
            verify(AppNavigator.push("qrc:/Tarnwick/venues/screens/VenueProfileScreen.qml",
                                     { venue: VenueProfileFixture.addVenue({ name: "Inch Pond", latitude: 53.2, longitude: -7.3 }) }))
            settled()
            remaining = function() { return VenueProfileFixture.isListed("Inch Pond") ? 1 : 0 }
        } else {
            clickOn("home_pending_banner")
            const pending = stack.currentItem.model
            remaining = function() { return pending.count }
        }
        const before = remaining()
        verify(before > 0)
        function ask() {
            if (venue) {
                clickOn("venue_profile_menu")
                const item = find(stack.currentItem, "venue_menu_delete")
                tryVerify(function() { return item.visible }, 3000)
                mouseClick(item)
            } else {
                clickOn("pending_delete_0")
            }
            let dialog = null
            tryVerify(function() { dialog = findChild(root, data.dialog); return dialog !== null && dialog.opened }, 3000)
            tryVerify(function() { return findChild(root, data.dialog + "_cancel").activeFocus }, 3000)
            return dialog
        }
        const dialog = ask()
        compare(findChild(root, data.dialog + "_confirm").text, venue ? "Remove" : "Delete")
        KeyEvents.repeat(dialog.contentItem, Qt.Key_Return, 6)
        wait(50)
        verify(dialog.opened, "a held Enter answered")
        keyClick(Qt.Key_Return)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        compare(remaining(), before)
        // The mouse still removes.
        mouseClick(findChild(root, ask().objectName + "_confirm"))
        tryVerify(function() { return remaining() === before - 1 }, 3000)
        settled()
        stack.pop(null, StackView.Immediate)
    }

    // A control the keys reached, pressed by Enter, gets the keys back with its ring when Esc
    // closes the page it opened; one that was clicked gets them back without a ring.
    function test_escapeGivesTheKeysBackAsTheyCame_data() {
        return [
            { tag: "recent trip card, keys", target: "home_recent_0", keys: true },
            { tag: "settings button, keys", target: "home_settings", keys: true },
            { tag: "recent trip card, mouse", target: "home_recent_0", keys: false }
        ]
    }
    function test_escapeGivesTheKeysBackAsTheyCame(data) {
        let target = find(home(), data.target)
        reveal(target)
        if (data.keys) {
            target = find(home(), data.target)
            target.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        } else {
            clickOn(data.target)
        }
        settled()
        compare(stack.depth, 2)
        keyClick(Qt.Key_Escape)
        settled()
        compare(stack.depth, 1)
        target = find(home(), data.target)
        tryVerify(function() { return target.activeFocus }, 3000, "the keys did not come back to " + data.target)
        compare(findChild(target, "focus_ring").visible, data.keys)
    }

    // A card reached by the keys whose trip's weather was saved is made again while its page
    // is covered: back on Home, the card made again has the keys and its ring.
    function test_escapeAfterAWeatherSaveGivesTheRingToTheNewCard() {
        let card = find(home(), "home_recent_0")
        reveal(card)
        card = find(home(), "home_recent_0")
        card.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        settled()
        compare(stack.currentItem.objectName, "trip_detail_page")
        const page = stack.currentItem
        const tile = find(page, "trip_weather_tile")
        if (!tile.expanded) {
            find(page, "trip_weather_tile_header").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        }
        const edit = find(page, "trip_edit_weather")
        tryVerify(function() { return edit.visible && edit.height > 0 })
        edit.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { const s = findChild(root, "weather_edit_sheet"); return s !== null && s.opened }, 3000)
        const high = findChild(root, "weather_high")
        high.forceActiveFocus(Qt.TabFocusReason)
        high.text = "19"
        keyClick(Qt.Key_Return)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        // Home shows the saved weather on a card made anew.
        tryVerify(function() { const c = find(home(), "home_recent_0"); return c !== null && c !== card }, 5000,
                  "the card was not made again")
        keyClick(Qt.Key_Escape)
        settled()
        compare(stack.depth, 1)
        tryVerify(function() { const c = find(home(), "home_recent_0"); return c !== null && c.activeFocus }, 3000,
                  "the keys did not come back to the card")
        verify(findChild(find(home(), "home_recent_0"), "focus_ring").visible, "no ring on the card")
    }

    // The viewer opened by a click on a personal best pages its catches by the arrows.
    function test_viewerOpenedByClickTakesTheArrows() {
        clickOn("home_pb_0")
        const viewer = stack.currentItem
        compare(viewer.objectName, "catch_gallery")
        compare(viewer.model.count, 2)
        const start = viewer.model.currentIndex
        keyClick(start === 0 ? Qt.Key_Right : Qt.Key_Left)
        tryCompare(viewer.model, "currentIndex", 1 - start, 1000)
    }

    // A dialog or sheet closed by the mouse leaves the keys with the page under it.
    function test_pageUncoveredByAPopupTakesTheKeys_data() {
        return [
            { tag: "trip page, delete dialog", open: "home_recent_0", action: "delete_trip_button", popup: "delete_trip_dialog",
              close: "delete_trip_dialog_cancel" },
            { tag: "trip page, venue sheet", open: "home_recent_0", action: "trip_set_venue", popup: "venue_picker_sheet",
              close: "" },
            { tag: "pending photos, delete dialog", open: "home_pending_banner", action: "pending_delete_0",
              popup: "pending_delete_dialog", close: "pending_delete_dialog_cancel" }
        ]
    }
    function test_pageUncoveredByAPopupTakesTheKeys(data) {
        clickOn(data.open)
        const page = stack.currentItem
        clickOn(data.action)
        let popup = null
        tryVerify(function() { popup = findChild(root, data.popup); return popup !== null && popup.opened }, 3000)
        verify(!keysReach(page))
        if (data.close !== "") mouseClick(findChild(root, data.close))
        else mouseClick(root, root.width / 2, 10) // outside the sheet
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        verify(keysReach(page), "the uncovered page has no key focus")
        keyClick(Qt.Key_Escape)
        settled()
        compare(stack.depth, 1)
    }

    // Enter and the keypad's Enter press the control Tab reached, as Space does: once, opening
    // what a click opens.
    function test_enterPressesTheFocusedControl_data() {
        const controls = [
            { tag: "pending photos banner", target: "home_pending_banner", page: "pending_photos_screen" },
            { tag: "recent trip card", target: "home_recent_0", page: "trip_detail_page" },
            { tag: "personal best card", target: "home_pb_0", page: "catch_gallery" },
            { tag: "See all", target: "home_see_all_trips" },
            { tag: "View all", target: "home_view_all_stats", page: "species_stats_screen" },
            { tag: "settings icon button", target: "home_settings", page: "settings_screen" },
            { tag: "trip page, Set Venue", open: "home_recent_0", target: "trip_set_venue", popup: "venue_picker_sheet" }
        ]
        const rows = []
        for (const key of [{ name: "Return", code: Qt.Key_Return }, { name: "Enter", code: Qt.Key_Enter }])
            for (const c of controls)
                rows.push(Object.assign({ key: key.code }, c, { tag: c.tag + ", " + key.name }))
        return rows
    }
    function test_enterPressesTheFocusedControl(data) {
        if (data.open) clickOn(data.open)
        const page = stack.currentItem
        const depth = stack.depth
        let target = null
        tryVerify(function() { target = find(page, data.target); return target !== null && target.visible }, 3000)
        for (let i = 0; i < 80; ++i) {
            target = find(page, data.target) // the card shown now, should its list be made again
            if (target.activeFocus) break
            keyClick(Qt.Key_Tab)
        }
        verify(target.activeFocus, data.target + " never reached by Tab")
        clickSpy.target = target
        clickSpy.clear()
        keyClick(data.key)
        settled()
        compare(clickSpy.count, 1)
        clickSpy.target = null
        if (data.page) {
            compare(stack.depth, depth + 1)
            compare(stack.currentItem.objectName, data.page)
        }
        if (data.popup) {
            let popup = null
            tryVerify(function() { popup = findChild(root, data.popup); return popup !== null && popup.opened }, 3000)
            keyClick(Qt.Key_Escape)
        }
    }
}
