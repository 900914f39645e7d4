import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The navigation shell: bar or rail by window width, tabs kept alive, the import sheet and the
// sync progress view.
TestCase {
    id: testCase
    name: "FrameShell"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 1000
        height: 700
        AppShell {
            id: shell
            anchors.fill: parent
        }
    }
    Component {
        id: freshShell
        AppShell { anchors.fill: parent }
    }
    Component {
        id: syncView
        SyncLoadingView { width: 600; height: 400 }
    }

    function child(name) { return findChild(root, name) }

    function init() {
        root.width = 1000
        shell.windowWidth = 1000
        shell.model.navigationIndex = 0
    }
    function cleanup() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }

    function test_barOrRail_data() {
        return [
            { tag: "599", width: 599, bar: true },
            { tag: "600", width: 600, bar: false },
            { tag: "840", width: 840, bar: false },
            { tag: "841", width: 841, bar: false }
        ]
    }
    function test_barOrRail(data) {
        root.width = data.width
        shell.windowWidth = data.width
        compare(child("nav_bar").visible, data.bar)
        compare(child("import_fab").visible, data.bar)
        compare(child("nav_rail").visible, !data.bar)
        compare(child("import_fab_rail").visible, !data.bar)
        // The bar's destinations carry their keys.
        for (const key of ["nav_home", "nav_catches", "nav_map", "nav_venues"])
            verify(findChild(child("nav_bar"), key) !== null, key)

        // The import sheet: the window's width up to 640, centred.
        mouseClick(child(data.bar ? "import_fab" : "import_fab_rail"))
        tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
        const sheet = child("import_sheet")
        compare(sheet.width, Math.min(640, data.width))
        compare(sheet.x, (data.width - sheet.width) / 2)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const s = child("import_sheet"); return s === null || !s.opened }, 3000)
    }

    function test_tabsKeepTheirState() {
        shell.windowWidth = 500
        // A test run on its own may start before the first frame: the Catches tab is built, and
        // the bar laid out for the narrow window, once it is out.
        tryVerify(function() { return child("tab_catches") !== null }, 5000)
        const catches = child("tab_catches")
        mouseClick(child("nav_map"))
        compare(shell.model.navigationIndex, 2)
        verify(child("tab_map").visible)
        verify(!catches.visible)
        mouseClick(child("nav_catches"))
        compare(shell.model.navigationIndex, 1)
        compare(child("tab_catches"), catches)
        compare(findChild(catches, "page_title").text, "Fishing Trips")
    }

    // The first frame builds the Home tab only; the Catches tab follows once it is out, the map
    // and the venues when first shown, and a tab shown before then is built at once.
    function test_tabsBuiltAfterTheFirstFrame() {
        const shell = createTemporaryObject(freshShell, root)
        verify(findChild(shell, "tab_home") !== null)
        for (const key of ["tab_catches", "tab_map", "tab_venues"])
            compare(findChild(shell, key), null, key + " before the first frame")
        tryVerify(function() { return findChild(shell, "tab_catches") !== null }, 5000)
        compare(findChild(findChild(shell, "tab_catches"), "page_title").text, "Fishing Trips")
        waitForRendering(shell)
        compare(findChild(shell, "tab_map"), null)
        compare(findChild(shell, "tab_venues"), null)
        shell.model.navigationIndex = 2
        verify(findChild(shell, "tab_map").visible)
    }
    function test_tabShownBeforeTheFirstFrame() {
        const shell = createTemporaryObject(freshShell, root)
        shell.model.navigationIndex = 3
        const venues = findChild(shell, "tab_venues")
        verify(venues !== null)
        verify(venues.visible)
        compare(venues.windowWidth, shell.windowWidth)
        compare(findChild(shell, "tab_catches"), null)
    }

    // Enter on the rail's import button (reached by the keys) opens the sheet with the keys on
    // its first entry, ring and all; Esc closes it and the keys go back to the button.
    function test_importSheetOpensByKeysOntoItsFirstEntry() {
        const button = child("import_fab_rail")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
        const photos = child("import_pick_photos")
        verify(photos.activeFocus)
        verify(photos.visualFocus)
        keyClick(Qt.Key_Down)
        verify(child("import_folder").activeFocus)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { const s = child("import_sheet"); return s === null || !s.opened }, 3000)
        tryVerify(function() { return button.activeFocus })
    }

    // Both imports open a file dialog: when it closes, the import button that opened the sheet
    // has the keys back with its ring.
    function test_ringComesBackAfterTheFileDialog_data() {
        return [
            { tag: "Pick Photos", entry: "import_pick_photos" },
            { tag: "Import Folder", entry: "import_folder" }
        ]
    }
    function test_ringComesBackAfterTheFileDialog(data) {
        JournalFixture.open("2024-05-20T12:00")
        DialogStandIn.install()
        try {
            // A shell over a journal, the one the imports need.
            shell.visible = false
            const journalShell = createTemporaryObject(freshShell, root)
            journalShell.windowWidth = 1000
            const button = findChild(journalShell, "import_fab_rail")
            tryVerify(function() { return button.visible })
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
            const entry = child(data.entry)
            entry.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return DialogStandIn.opened === 1 }, 5000)
            tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
            tryVerify(function() { return button.activeFocus }, 3000)
            tryVerify(function() { return findChild(button, "focus_ring").visible }, 3000, "no ring after the dialog")
        } finally {
            DialogStandIn.remove()
            shell.visible = true
            JournalFixture.close()
        }
    }

    function test_importSheetOffersBothEntries() {
        shell.windowWidth = 500
        mouseClick(child("import_fab"))
        tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
        const photos = child("import_pick_photos")
        const folder = child("import_folder")
        compare(photos.text, "Pick Photos")
        compare(folder.text, "Import Folder")
        verify(child("import_sheet").width <= 640)
        mouseClick(folder)
        tryVerify(function() { const s = child("import_sheet"); return s === null || !s.opened }, 3000)
    }

    function test_syncProgress_data() {
        return [
            { tag: "no total", total: 0, processed: 0, indeterminate: true, text: "", value: 0 },
            { tag: "0 of 40", total: 40, processed: 0, indeterminate: false, text: "0 of 40 images", value: 0 },
            { tag: "40 of 40", total: 40, processed: 40, indeterminate: false, text: "40 of 40 images", value: 1 }
        ]
    }
    function test_syncProgress(data) {
        const view = createTemporaryObject(syncView, testCase, { total: data.total, processed: data.processed })
        compare(findChild(view, "sync_progress_indeterminate").visible, data.indeterminate)
        compare(findChild(view, "sync_progress_text").visible, !data.indeterminate)
        compare(findChild(view, "sync_progress_bar").visible, !data.indeterminate)
        if (!data.indeterminate) {
            compare(findChild(view, "sync_progress_text").text, data.text)
            compare(findChild(view, "sync_progress_bar").value, data.value)
        }
    }
}
