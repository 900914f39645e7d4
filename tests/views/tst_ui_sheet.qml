import QtQuick
import QtTest
import Tarnwick

TestCase {
    id: testCase
    name: "UiSheet"
    width: 1200
    height: 800
    when: windowShown
    visible: true

    property bool answered: false
    property var answer: "unset"

    WindowRoot {
        id: root
        width: 1000
        height: 800
        // Opens the shell's import sheet, as the shell's import button does.
        KitButton {
            id: importOpener
            objectName: "import_opener"
            text: "Import"
            onClicked: WindowServices.showSheet("qrc:/Tarnwick/screens/AppShellImportSheet.qml", {},
                                                { key: "import_sheet" }).then(testCase.remember)
        }
    }

    Component {
        id: menu
        Column {
            signal done(var value)
            property var closeWith: "import_folder"
            KitButton {
                objectName: "import_folder"
                text: "Import Folder"
                onClicked: parent.done(parent.closeWith)
            }
        }
    }
    Component {
        id: tall
        Rectangle {
            signal done(var value)
            implicitHeight: 2000
            color: "transparent"
        }
    }

    function child(name) { return findChild(root, name) }
    function remember(value) {
        answer = value
        answered = true
    }
    function open(component, properties, options) {
        const key = (options && options.key) || "bottom_sheet"
        WindowServices.showSheet(component, properties || {}, options || {}).then(remember)
        tryVerify(function() { const s = child(key); return s !== null && s.opened }, 3000)
        return child(key)
    }
    function waitForAnswer() {
        tryVerify(function() { return answered }, 3000)
    }

    function init() {
        answered = false
        answer = "unset"
        root.width = 1000
    }
    function cleanup() {
        // A test that failed with its sheet open leaves none to the next.
        for (const p of root.overlayHost.openPopups) p.close()
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }

    function test_widthAndPlace_data() {
        return [
            { tag: "1000 wide", window: 1000, width: 640, x: 180 },
            { tag: "1200 wide", window: 1200, width: 640, x: 280 },
            { tag: "640 wide", window: 640, width: 640, x: 0 },
            { tag: "500 wide", window: 500, width: 500, x: 0 }
        ]
    }
    function test_widthAndPlace(data) {
        root.width = data.window
        const sheet = open(menu)
        compare(sheet.width, data.width)
        compare(sheet.x, data.x)
        // Along the bottom of the window.
        tryCompare(sheet, "y", root.height - sheet.height)
        keyClick(Qt.Key_Escape)
        waitForAnswer()
    }

    function test_resolvesToTheClosingValue_data() {
        return [
            { tag: "text", value: "import_folder", expected: "import_folder" },
            { tag: "empty text is a value", value: "", expected: "" },
            { tag: "false is a value", value: false, expected: false },
            { tag: "null is none", value: null, expected: undefined }
        ]
    }
    function test_resolvesToTheClosingValue(data) {
        open(menu, { closeWith: data.value })
        mouseClick(child("import_folder"))
        waitForAnswer()
        compare(answer, data.expected)
    }

    function test_dismissedResolvesToNone() {
        open(menu)
        mouseClick(root, 10, 10)
        waitForAnswer()
        compare(answer, undefined)
    }

    function test_heightFollowsContent() {
        let sheet = open(tall)
        // Not scroll-controlled: at most 9/16 of the window.
        compare(sheet.height, root.height * 9 / 16)
        keyClick(Qt.Key_Escape)
        waitForAnswer()
        answered = false
        sheet = open(tall, {}, { scrollControlled: true })
        compare(sheet.height, root.height)
        keyClick(Qt.Key_Escape)
        waitForAnswer()
        answered = false
        sheet = open(menu)
        verify(sheet.height < 200)
        keyClick(Qt.Key_Escape)
        waitForAnswer()
    }

    function test_dragsBetweenFractions() {
        const sheet = open(tall, {}, { scrollControlled: true, initialFraction: 0.7, minFraction: 0.4, maxFraction: 0.9 })
        compare(sheet.height, root.height * 0.7)
        const handle = child("bottom_sheet_handle")
        // Up past the maximum: held at 0.9.
        mousePress(handle, handle.width / 2, 10)
        mouseMove(handle, handle.width / 2, -300)
        mouseRelease(handle, handle.width / 2, -300)
        compare(sheet.height, root.height * 0.9)
        // Down a little below the minimum: springs back to 0.4.
        mousePress(handle, handle.width / 2, 10)
        mouseMove(handle, handle.width / 2, 10 + root.height * 0.55)
        mouseRelease(handle, handle.width / 2, 10 + root.height * 0.55)
        compare(sheet.height, root.height * 0.4)
        verify(sheet.opened)
        // Far below it: closed, with no value.
        mousePress(handle, handle.width / 2, 10)
        mouseMove(handle, handle.width / 2, 10 + root.height * 0.35)
        mouseRelease(handle, handle.width / 2, 10 + root.height * 0.35)
        waitForAnswer()
        compare(answer, undefined)
    }

    // A snack bar that stays (an Undo) stands above a sheet opened under it, so the sheet's buttons
    // take the mouse; it goes back to the foot when the sheet closes.
    function test_aSnackBarMakesRoomForASheet_data() {
        return [{ tag: "small sheet", component: menu, options: {} },
                { tag: "tall sheet", component: tall, options: {} }]
    }
    function test_aSnackBarMakesRoomForASheet(data) {
        const bar = root.overlayHost.snackBar
        WindowServices.showSnackBar("Trip and 2 catches deleted", { actionLabel: "Undo", durationMs: null })
        tryVerify(function() { return bar.opened })
        const foot = bar.y
        const sheet = open(data.component, {}, data.options)
        tryCompare(sheet, "y", root.height - sheet.height)
        tryVerify(function() { return bar.y + bar.height <= sheet.y }, 3000, "the snack bar covers the sheet")
        verify(bar.y >= 0)
        if (data.component === menu) {
            mouseClick(child("import_folder"))
            waitForAnswer()
            compare(answer, "import_folder")
        } else {
            keyClick(Qt.Key_Escape)
            waitForAnswer()
        }
        tryCompare(bar, "y", foot)
        verify(bar.opened)
        WindowServices.hideSnackBar()
        tryVerify(function() { return !bar.visible })
    }

    function ringShown(item) {
        const ring = findChild(item, "focus_ring")
        return ring !== null && ring.visible
    }

    // The import sheet by keys only: opened with Enter on its button, the first entry takes the
    // keys with its ring; the arrows and Tab move between the entries (each showing the ring),
    // Enter or Space choose one, Esc closes with none.
    function test_importSheetByKeys_data() {
        return [
            { tag: "Enter on Pick Photos", moves: [], choose: Qt.Key_Return, expected: "pick_photos" },
            { tag: "Down, Space", moves: [Qt.Key_Down], choose: Qt.Key_Space, expected: "import_folder" },
            { tag: "Tab, Enter", moves: [Qt.Key_Tab], choose: Qt.Key_Return, expected: "import_folder" },
            { tag: "Down, Up, Enter", moves: [Qt.Key_Down, Qt.Key_Up], choose: Qt.Key_Return, expected: "pick_photos" },
            { tag: "Tab, Tab, Space", moves: [Qt.Key_Tab, Qt.Key_Tab], choose: Qt.Key_Space, expected: "pick_photos" },
            { tag: "Down, Backtab, Enter", moves: [Qt.Key_Down, Qt.Key_Backtab], choose: Qt.Key_Return, expected: "pick_photos" },
            { tag: "Esc", moves: [], choose: Qt.Key_Escape, expected: undefined }
        ]
    }
    function test_importSheetByKeys(data) {
        importOpener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
        const entries = { pick_photos: child("import_pick_photos"), import_folder: child("import_folder") }
        verify(entries.pick_photos.activeFocus, "the first entry takes the keys")
        verify(ringShown(entries.pick_photos), "with its ring")
        verify(!ringShown(entries.import_folder))
        let at = "pick_photos"
        for (const key of data.moves) {
            keyClick(key)
            at = at === "pick_photos" ? "import_folder" : "pick_photos"
            verify(entries[at].activeFocus, "the keys on " + at)
            verify(ringShown(entries[at]), "the ring on " + at)
        }
        keyClick(data.choose)
        waitForAnswer()
        compare(answer, data.expected)
    }

    // Opened by the pointer, the first entry still takes the keys, without a ring until they move.
    function test_importSheetByPointerTakesKeysWithoutARing() {
        importOpener.focus = false
        mouseClick(importOpener)
        tryVerify(function() { const s = child("import_sheet"); return s !== null && s.opened }, 3000)
        const photos = child("import_pick_photos")
        verify(photos.activeFocus)
        verify(!ringShown(photos))
        keyClick(Qt.Key_Down)
        verify(child("import_folder").activeFocus)
        verify(ringShown(child("import_folder")))
        keyClick(Qt.Key_Return)
        waitForAnswer()
        compare(answer, "import_folder")
    }

    function test_notDismissable() {
        const picker = open(menu, {}, { dismissable: false, key: "venue_picker" })
        keyClick(Qt.Key_Escape)
        mouseClick(root, 10, 10)
        wait(100)
        verify(picker.opened)
        mouseClick(child("import_folder"))
        waitForAnswer()
        compare(answer, "import_folder")
    }
}
