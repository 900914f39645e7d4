import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The Venues tab over a real library and the stand-in's catalogue: empty states and the filter
// dot, search and type chips, the catalogue's pages, the catalogue venue page's download, Update
// All, the suggestion cards, and the first-run prompt.
TestCase {
    id: testCase
    name: "VenuesScreen"
    width: 800
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 800
        height: 700
        Loader { id: loader; anchors.fill: parent }
    }
    Component { id: screenComponent; VenuesScreen { windowWidth: 800 } }
    Component { id: detailComponent; SharedVenueDetailScreen {} }
    Component { id: promptComponent; FirstRunPrompt {} }
    SignalSpy { id: decided; signalName: "decided" }

    function child(name) { return findChild(root, name) }
    function waitFor(name) {
        tryVerify(function() { const c = child(name); return c !== null && c.visible }, 5000, name)
        return child(name)
    }
    function snackText() {
        const s = child("snack_bar")
        return s ? s.text : ""
    }

    function init() {
        VenueFixture.start()
    }
    function cleanup() {
        loader.sourceComponent = undefined
        root.width = 800
        for (const p of root.overlayHost.openPopups) p.close()
        const s = child("snack_bar")
        if (s && s.visible) mouseClick(child("snack_bar_close"))
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        VenueFixture.stop()
    }

    function test_emptyStatesAndTheFilterDot() {
        loader.sourceComponent = screenComponent
        const screen = loader.item
        verify(waitFor("venues_empty"))
        compare(child("venues_count").text, "0 venues")
        verify(!child("venues_filter_dot").visible)
        mouseClick(child("venues_filter_toggle"))
        compare(child("venues_filter_toggle").ToolTip.text, "Hide filters")
        const hiddenChip = waitFor("venue_filter_show_hidden")
        tryVerify(function() { return hiddenChip.width > 0 && hiddenChip.mapToItem(root, 0, 0).y > 0 })
        hiddenChip.clicked()
        tryVerify(function() { return child("venues_filter_dot").visible })
        verify(waitFor("venues_empty_filtered"))
        verify(!child("venues_empty").visible)
        // The dot stays while the panel is hidden.
        mouseClick(child("venues_filter_toggle"))
        verify(child("venues_filter_dot").visible)
        mouseClick(child("venues_empty_clear"))
        verify(waitFor("venues_empty"))
        verify(!child("venues_filter_dot").visible)
        compare(screen.showFilters, false)
    }

    // The filter toggle's tooltip follows the panel while it is shown, and when the click came
    // before it showed.
    function test_filterToggleTooltipFollowsThePanel_data() {
        return [{ tag: "shown, then clicked", early: false }, { tag: "clicked before it showed", early: true }]
    }
    function test_filterToggleTooltipFollowsThePanel(data) {
        loader.sourceComponent = screenComponent
        const toggle = waitFor("venues_filter_toggle")
        const tip = toggle.ToolTip.toolTip
        mouseMove(toggle, toggle.width / 2, toggle.height / 2)
        if (!data.early)
            tryVerify(function() { return tip.visible && tip.parent === toggle && tip.text === "Show filters" }, 5000)
        mouseClick(toggle)
        verify(loader.item.showFilters)
        tryVerify(function() { return tip.visible && tip.parent === toggle }, 5000)
        compare(tip.text, "Hide filters")
        wait(700)
        compare(tip.text, "Hide filters")
        mouseClick(toggle)
        tryCompare(tip, "text", "Show filters", 2000)
        mouseMove(root, 5, root.height - 5)
        tryVerify(function() { return !tip.visible }, 3000)
    }

    function test_searchTypeChipsAndClear() {
        VenueFixture.addVenue({ name: "Lough Derg", type: "lake", region: "Tipperary", ranking: 5 })
        VenueFixture.addVenue({ name: "River Moy", type: "river", region: "Mayo", ranking: 9 })
        loader.sourceComponent = screenComponent
        const screen = loader.item
        tryCompare(child("venues_count"), "text", "2 venues")
        tryVerify(function() { return child("venue_card_Lough Derg") !== null }, 3000)
        const field = child("venues_search_field")
        mouseClick(field)
        keyClick(Qt.Key_D); keyClick(Qt.Key_E); keyClick(Qt.Key_R); keyClick(Qt.Key_G)
        tryCompare(child("venues_count"), "text", "1 venue")
        verify(child("venues_filter_dot").visible)
        mouseClick(waitFor("venues_search_clear"))
        tryCompare(child("venues_count"), "text", "2 venues")
        compare(field.text, "")

        screen.showFilters = true
        waitFor("venue_filter_river").clicked()
        tryCompare(child("venues_count"), "text", "1 venue")
        verify(child("venue_filter_river").checked)
        verify(!child("venue_filter_all").checked)
        child("venue_filter_river").clicked()
        tryCompare(child("venues_count"), "text", "2 venues")
        verify(child("venue_filter_all").checked)
        // The clear chip and the open panel.
        child("venue_filter_with_catches").clicked()
        tryCompare(child("venues_count"), "text", "0 venues")
        mouseClick(waitFor("venue_clear_filters"))
        tryCompare(child("venues_count"), "text", "2 venues")
        verify(child("venues_filter_panel").visible)
    }

    // The type chips lie in a sideways row wider than a narrow window ("Canal", "Estuary" at its
    // end): the wheel and Shift+wheel bring them into view.
    function test_chipRowFollowsTheWheel_data() {
        return [{ tag: "wheel", modifiers: Qt.NoModifier }, { tag: "Shift+wheel", modifiers: Qt.ShiftModifier }]
    }
    function test_chipRowFollowsTheWheel(data) {
        root.width = 360
        loader.sourceComponent = screenComponent
        loader.item.windowWidth = 360
        mouseClick(waitFor("venues_filter_toggle"))
        const last = waitFor("venue_filter_estuary")
        const row = last.parent.parent.parent // chip, row, content item, flickable
        tryVerify(function() { return row.width > 0 && row.contentWidth > row.width + 100 })
        compare(row.contentX, 0)
        for (let i = 0; i < 40; ++i) mouseWheel(row, row.width / 2, row.height / 2, 0, -120, Qt.NoButton, data.modifiers)
        tryCompare(row, "contentX", row.contentWidth - row.width)
        const end = last.mapToItem(row, last.width, 0).x
        verify(end <= row.width + 0.5, "the last chip is in view")
        for (let i = 0; i < 40; ++i) mouseWheel(row, row.width / 2, row.height / 2, 0, 120, Qt.NoButton, data.modifiers)
        tryCompare(row, "contentX", 0)
    }

    // "With catches" and "Show hidden" lie whole inside the filter column, narrow or wide, with
    // nothing to scroll.
    function test_switchChipsAreNeverCut_data() {
        return [{ tag: "wide", width: 1100 }, { tag: "narrow", width: 480 }, { tag: "narrowest", width: 360 }]
    }
    function test_switchChipsAreNeverCut(data) {
        root.width = data.width
        loader.sourceComponent = screenComponent
        loader.item.windowWidth = data.width
        loader.item.showFilters = true
        const panel = waitFor("venues_filter_panel")
        for (const name of ["venue_filter_with_catches", "venue_filter_show_hidden"]) {
            const chip = waitFor(name)
            tryVerify(function() { return panel.width > 0 && chip.width > 0 })
            waitForRendering(panel)
            const left = chip.mapToItem(panel, 0, 0).x
            const right = chip.mapToItem(panel, chip.width, 0).x
            verify(left >= 0 && right <= panel.width + 0.5, name + " cut: " + left + ".." + right + " of " + panel.width)
        }
    }

    // A card's map fits the venue's boundary again when the card changes size with the window.
    function test_cardMapRefitsWhenResized() {
        VenueFixture.download("ie-lough-derg")
        loader.sourceComponent = screenComponent
        const screen = loader.item
        tryCompare(child("venues_count"), "text", "1 venue")
        function spread(map) {
            let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity
            for (const p of child("venue_card_Lough Derg").venue.boundary) {
                const q = map.controller.toScreen(p.latitude, p.longitude)
                minX = Math.min(minX, q.x); maxX = Math.max(maxX, q.x)
                minY = Math.min(minY, q.y); maxY = Math.max(maxY, q.y)
            }
            return { minX: minX, maxX: maxX, minY: minY, maxY: maxY }
        }
        let lastWidth = 0
        for (const w of [800, 1100, 420]) {
            screen.windowWidth = w
            root.width = w
            // The wide layout may build a new card: take the one shown now.
            tryVerify(function() {
                const m = child("venue_card_map_Lough Derg")
                return m !== null && m.ready && m.width > 0 && m.width !== lastWidth
            })
            const map = child("venue_card_map_Lough Derg")
            waitForRendering(map)
            lastWidth = map.width
            const b = spread(map)
            verify(b.minX >= 15 && b.maxX <= map.width - 15 && b.minY >= 15 && b.maxY <= map.height - 15,
                   w + ": " + JSON.stringify(b) + " in " + map.width + "x" + map.height)
            // One axis reaches the padding: the boundary fills the card.
            verify(Math.abs(b.minX - 16) < 1 || Math.abs(b.minY - 16) < 1, w + ": " + JSON.stringify(b))
        }
        root.width = 800
    }

    // A catch change that leaves the list as it was keeps the grid where it is, with its cards.
    function test_aCatchChangeKeepsTheGridInPlace() {
        for (let i = 0; i < 24; ++i)
            VenueFixture.addVenue({ name: "Lake " + (i < 10 ? "0" : "") + i, latitude: 52.0 + i * 0.2, longitude: -8.0, ranking: 100 - i })
        VenueFixture.addCatch("at-lake-00", 52.0, -8.0)
        loader.sourceComponent = screenComponent
        tryCompare(child("venues_count"), "text", "24 venues")
        const grid = waitFor("venues_list")
        grid.positionViewAtIndex(16, GridView.Beginning)
        tryVerify(function() { return grid.contentY > 0 && child("venue_card_Lake 16") !== null })
        const y = grid.contentY
        const card = child("venue_card_Lake 16")
        // Another catch at the recent venue, as old as its first: the list stays as it was.
        VenueFixture.addCatch("again-at-lake-00", 52.001, -8.0)
        wait(50)
        compare(grid.contentY, y)
        verify(child("venue_card_Lake 16") === card, "the card was built anew")
        compare(grid.count, 24)
    }

    function shownTexts(menu) { return menu.shownEntries.map(e => e.text) }

    // The region menu narrows while typing, keeps taking keys with its list open, picks with Enter
    // or a click, and puts the chosen region back on Esc or when focus leaves.
    function test_regionMenuNarrowsAsTheAnglerTypes() {
        VenueFixture.addVenue({ name: "Lough Derg", type: "lake", region: "Tipperary" })
        VenueFixture.addVenue({ name: "River Moy", type: "river", region: "Mayo" })
        VenueFixture.addVenue({ name: "Lough Mask", type: "lake", region: "Mayo" })
        VenueFixture.addVenue({ name: "Wexford Slobs", type: "estuary", region: "Wexford" })
        loader.sourceComponent = screenComponent
        const screen = loader.item
        tryCompare(child("venues_count"), "text", "4 venues")
        screen.showFilters = true
        const menu = waitFor("venue_region_dropdown")
        tryVerify(function() { return menu.width > 0 && menu.mapToItem(root, 0, 0).y > 0 })
        compare(menu.text, "All Counties")
        compare(menu.label, "Region")

        mouseClick(menu)
        verify(menu.activeFocus)
        tryVerify(function() { return menu.listOpen })
        compare(shownTexts(menu), ["All Counties", "Mayo", "Tipperary", "Wexford"])
        // The chosen text is selected, so the first key replaces it.
        keyClick(Qt.Key_R)
        compare(menu.text, "r")
        compare(shownTexts(menu), ["Tipperary", "Wexford"])
        keyClick(Qt.Key_Y)
        compare(menu.text, "ry")
        compare(shownTexts(menu), ["Tipperary"])
        verify(menu.listOpen)
        keyClick(Qt.Key_Return)
        tryCompare(child("venues_count"), "text", "1 venue")
        compare(screen.model.regionFilter, "Tipperary")
        compare(menu.text, "Tipperary")
        verify(!menu.listOpen)
        verify(waitFor("venue_clear_filters"))

        // Nothing matches: an empty list, and Esc puts the chosen region back without a change.
        keyClick(Qt.Key_Down)
        tryVerify(function() { return menu.listOpen })
        menu.selectAll()
        keyClick(Qt.Key_Q); keyClick(Qt.Key_Z)
        compare(shownTexts(menu), [])
        keyClick(Qt.Key_Escape)
        compare(menu.text, "Tipperary")
        verify(!menu.listOpen)
        compare(screen.model.regionFilter, "Tipperary")
        // One key on a closed list opens it with the first match highlighted.
        menu.selectAll()
        keyClick(Qt.Key_W)
        tryVerify(function() { return menu.listOpen })
        compare(shownTexts(menu), ["Wexford"])
        keyClick(Qt.Key_Return)
        compare(screen.model.regionFilter, "Wexford")

        // A click on a narrowed entry picks it; the "all" entry clears the filter.
        menu.selectAll()
        keyClick(Qt.Key_M); keyClick(Qt.Key_A)
        compare(shownTexts(menu), ["Mayo"])
        waitForRendering(menu.optionList)
        mouseClick(menu.optionList.itemAtIndex(0))
        tryCompare(child("venues_count"), "text", "2 venues")
        compare(menu.text, "Mayo")
        compare(screen.model.regionFilter, "Mayo")
        menu.selectAll()
        keyClick(Qt.Key_A); keyClick(Qt.Key_L); keyClick(Qt.Key_L)
        compare(shownTexts(menu), ["All Counties"])
        keyClick(Qt.Key_Return)
        tryCompare(child("venues_count"), "text", "4 venues")
        compare(menu.text, "All Counties")
        compare(screen.model.regionFilter, undefined)

        // Leaving the field with half a word typed shows the chosen entry again.
        keyClick(Qt.Key_W)
        compare(menu.text, "All Countiesw")
        child("venues_search_field").forceActiveFocus()
        compare(menu.text, "All Counties")
        verify(!menu.listOpen)
    }

    // Tab onto the Region and Fish Species filters opens nothing; Enter, Space or Alt+Down opens
    // the list, Esc closes it and leaves the keys in the field.
    function test_filterListsOpenByKeysNotByFocus_data() {
        return [
            { tag: "region, Enter", menu: "venue_region_dropdown", key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { tag: "region, Space", menu: "venue_region_dropdown", key: Qt.Key_Space, modifiers: Qt.NoModifier },
            { tag: "species, Alt+Down", menu: "venue_species_dropdown", key: Qt.Key_Down, modifiers: Qt.AltModifier },
            { tag: "species, Enter", menu: "venue_species_dropdown", key: Qt.Key_Enter, modifiers: Qt.NoModifier }
        ]
    }
    function test_filterListsOpenByKeysNotByFocus(data) {
        VenueFixture.addVenue({ name: "Lough Derg", type: "lake", region: "Tipperary", fishSpecies: ["Pike"] })
        loader.sourceComponent = screenComponent
        const screen = loader.item
        tryCompare(child("venues_count"), "text", "1 venue")
        screen.showFilters = true
        const menu = waitFor(data.menu)
        tryVerify(function() { return menu.width > 0 })
        const before = menu.text
        menu.forceActiveFocus(Qt.TabFocusReason)
        wait(100)
        verify(menu.activeFocus)
        verify(!menu.listOpen, "the list opened on focus")
        keyClick(data.key, data.modifiers)
        tryVerify(function() { return menu.listOpen }, 3000)
        compare(menu.text, before)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !menu.listOpen }, 3000)
        verify(menu.activeFocus)
        compare(menu.text, before)
    }

    function test_catalogueTabPages() {
        VenueFixture.fillCatalogue(21)
        loader.sourceComponent = screenComponent
        mouseClick(child("venues_tab_catalog"))
        tryCompare(waitFor("shared_venues_total"), "text", "21 shared venues")
        compare(child("shared_venues_list").count, 20)
        compare(child("shared_venues_page_text").text, "Page 1 of 2")
        verify(!child("shared_venues_previous").enabled)
        verify(child("shared_venues_next").enabled)
        // The Catalog tab in a narrow window has no actions.
        verify(!child("venues_create").visible)
        mouseClick(child("shared_venues_next"))
        tryCompare(child("shared_venues_page_text"), "text", "Page 2 of 2")
        tryCompare(child("shared_venues_list"), "count", 1)
        verify(!child("shared_venues_next").enabled)
        compare(VenueFixture.lastQuery("/api/venues"), "page=1&size=20&countryCode=IE")
        // Submitting a search goes back to the first page.
        const field = child("shared_venues_search")
        mouseClick(field)
        keyClick(Qt.Key_L); keyClick(Qt.Key_Return)
        tryCompare(child("shared_venues_page_text"), "text", "Page 1 of 2")
        compare(VenueFixture.lastQuery("/api/venues"), "page=0&size=20&q=l&countryCode=IE")
        mouseClick(child("shared_venues_next"))
        tryCompare(child("shared_venues_page_text"), "text", "Page 2 of 2")
        mouseClick(child("shared_venues_search_clear"))
        tryCompare(child("shared_venues_page_text"), "text", "Page 1 of 2")
        compare(VenueFixture.lastQuery("/api/venues"), "page=0&size=20&countryCode=IE")
        // A type chip goes back to the first page as well; an error shows the retry view.
        VenueFixture.script("GET", "/api/venues", 500, "{}")
        verify(child("shared_filter_all").checked)
        mouseClick(child("shared_filter_lake"))
        // The chosen type's chip shows selected, and "All" no longer.
        verify(child("shared_filter_lake").checked)
        verify(!child("shared_filter_all").checked)
        verify(!child("shared_filter_river").checked)
        verify(waitFor("shared_venues_error"))
        VenueFixture.clearScripts()
        mouseClick(child("shared_venues_retry"))
        tryCompare(child("shared_venues_total"), "text", "21 shared venues")
        compare(VenueFixture.lastQuery("/api/venues"), "page=0&size=20&type=lake&countryCode=IE")
        verify(child("shared_filter_lake").checked)
        // The chosen type again returns to all types.
        mouseClick(child("shared_filter_lake"))
        tryVerify(function() { return child("shared_filter_all").checked })
        verify(!child("shared_filter_lake").checked)
        tryCompare(child("shared_venues_total"), "text", "21 shared venues")
    }

    function test_downloadAndTheAlreadyExistsDialog() {
        loader.sourceComponent = detailComponent
        loader.item.venuePackage = VenueFixture.package("ie-lough-derg")
        const button = waitFor("shared_venue_download")
        compare(loader.item.pageTitle, "Lough Derg")
        mouseClick(button)
        tryVerify(function() { return snackText() === "Downloaded \"Lough Derg\"" }, 5000, snackText())
        compare(VenueFixture.libraryNames(), ["Lough Derg"])
        const pois = VenueFixture.poiCount("Lough Derg")
        verify(pois > 0)
        tryVerify(function() { return button.enabled })
        // The id is in the library now: the page asks first. (The snack bar lies over the button
        // at the window's foot, so the button is pressed through its signal.)
        button.clicked()
        waitFor("venue_exists_dialog")
        compare(child("venue_exists_dialog").title, "Venue already exists")
        mouseClick(child("venue_exists_dialog_cancel"))
        tryVerify(function() { return button.enabled })
        compare(VenueFixture.poiCount("Lough Derg"), pois)
        button.clicked()
        waitFor("venue_exists_dialog")
        mouseClick(child("venue_exists_dialog_confirm"))
        tryVerify(function() { return VenueFixture.poiCount("Lough Derg") === pois * 2 }, 5000)
        compare(VenueFixture.libraryNames(), ["Lough Derg"])
    }

    function test_updateAllCountsFailures() {
        VenueFixture.addVenue({ id: "ie-lough-derg", name: "Lough Derg", isDownloaded: true, version: 1, hidden: true })
        VenueFixture.addVenue({ id: "ie-lough-corrib", name: "Lough Corrib", isDownloaded: true, version: 1 })
        VenueFixture.addVenue({ id: "ghost", name: "Ghost Lake", isDownloaded: true, version: 1 })
        VenueFixture.script("POST", "/api/venues/check-updates", 200, '["ie-lough-derg","ie-lough-corrib","ghost"]')
        loader.sourceComponent = screenComponent
        verify(waitFor("updates_banner"))
        compare(child("updates_title").text, "3 venue updates available")
        compare(child("updates_names").text, "Ghost Lake, Lough Corrib, Lough Derg")
        mouseClick(child("updates_update_all"))
        tryVerify(function() { return snackText() === "Updated 2 venues, 1 failed" }, 5000, snackText())
        verify(!child("updates_progress").visible)
    }

    // The grid keeps its place on the tab's first showing: the suggestion banner, whose lookup
    // answers late (here after a second), comes into the room kept for it above the grid instead
    // of pushing the cards down under the pointer.
    function test_theGridKeepsItsPlaceWhileSuggestionsLoad() {
        VenueFixture.addVenue({ name: "Lough Owel", latitude: 53.58, longitude: -7.38 })
        VenueFixture.addCatch("far-from-any", 52.1, -9.5)
        VenueFixture.script("GET", "/api/venues/nearby", 500, "{}", 1000)
        loader.sourceComponent = screenComponent
        const grid = waitFor("venues_list")
        waitForRendering(grid)
        const firstY = grid.mapToItem(root, 0, 0).y
        const banner = child("suggestion_banner")
        tryVerify(function() { return banner.visible && banner.opacity === 1 && child("detect_card_0") !== null }, 5000)
        waitForRendering(grid)
        compare(grid.mapToItem(root, 0, 0).y, firstY)
    }

    function test_suggestionCards() {
        VenueFixture.addCatch("near-ennell", 53.4701, -7.4002)
        loader.sourceComponent = screenComponent
        verify(waitFor("suggestion_banner"))
        tryVerify(function() { return child("suggestion_card_ie-lough-ennell") !== null }, 5000)
        verify(child("detect_card_0") !== null)
        mouseClick(child("suggestions_dismiss"))
        verify(!child("suggestion_banner").visible)
    }

    // The prompt takes the keys: Esc does not close it, Enter presses its default button.
    function test_firstRunPromptEnterDownloads() {
        const prompt = promptComponent.createObject(testCase)
        prompt.maybeShow()
        const dialog = waitFor("first_run_dialog")
        tryVerify(function() { return dialog.opened && dialog._content.model.previewStatus === "list" }, 5000)
        keyClick(Qt.Key_Escape)
        wait(50)
        verify(dialog.opened)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 5000)
        compare(VenueFixture.preference("venue_first_run_prompt_shown"), true)
        tryVerify(function() { return VenueFixture.libraryNames().length === 20 }, 5000)
        prompt.destroy()
    }

    function test_firstRunPromptSkipAndNeverAgain() {
        const prompt = promptComponent.createObject(testCase)
        decided.target = prompt
        decided.clear()
        prompt.maybeShow()
        const dialog = waitFor("first_run_dialog")
        tryVerify(function() { return dialog._content.model.previewStatus === "list" }, 5000)
        compare(dialog._content.model.preview.length, 10)
        compare(dialog._content.model.preview[0].id, "ie-lough-derg")
        compare(child("first_run_title").text, "Download venues for IE?")
        mouseClick(child("first_run_skip"))
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        compare(VenueFixture.preference("venue_first_run_prompt_shown"), true)
        compare(VenueFixture.libraryNames(), [])
        const again = promptComponent.createObject(testCase)
        decided.target = again
        decided.clear()
        again.maybeShow()
        decided.wait(3000)
        compare(decided.signalArguments[0][0], false)
        prompt.destroy()
        again.destroy()
    }

    function test_firstRunPromptDownloadAndALibraryWithVenues() {
        const prompt = promptComponent.createObject(testCase)
        prompt.maybeShow()
        waitFor("first_run_dialog")
        mouseClick(child("first_run_download"))
        verify(!child("first_run_skip").enabled)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 5000)
        compare(VenueFixture.preference("venue_first_run_prompt_shown"), true)
        tryVerify(function() { return VenueFixture.libraryNames().length === 20 }, 5000)
        prompt.destroy()

        VenueFixture.start()
        VenueFixture.addVenue({ name: "Own Pond" })
        const other = promptComponent.createObject(testCase)
        decided.target = other
        decided.clear()
        other.maybeShow()
        decided.wait(3000)
        compare(decided.signalArguments[0][0], false)
        other.destroy()
    }
}
