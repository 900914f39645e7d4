import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the catch views for review, drawn by a real (virtual) X server: the photo viewer,
// catch rows, and the add- and edit-catch sheets, in light and dark, compact and wide. Saved as
// PNG files in the test's working folder (<build>/screenshots); nothing is compared.
TestCase {
    id: testCase
    name: "CatchViewScreenshots"
    width: 1000
    height: 720
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: testCase.width
        height: testCase.height
        StackView {
            id: stack
            anchors.fill: parent
        }
    }

    Component { id: galleryComponent; CatchGalleryScreen {} }
    Component {
        id: tilesComponent
        Rectangle {
            id: rows
            property var catchList: []
            color: Theme.surface
            Column {
                id: rowColumn
                x: 16
                y: 16
                width: rows.width - 32
                spacing: 0
                Repeater {
                    model: rows.catchList.length
                    CatchListTile {
                        required property int index
                        width: rowColumn.width
                        catchItem: rows.catchList[index]
                        catches: rows.catchList
                        // The first two as on a trip page, the others as on a catalogue page.
                        showEdit: index < 2
                        showDelete: index < 2
                    }
                }
            }
        }
    }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
    }
    function init() { CatchFixture.start({ has_seen_photo_swipe_hint: true }) }
    function cleanup() {
        for (const popup of root.overlayHost.openPopups) popup.close()
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        stack.clear(StackView.Immediate)
        CatchFixture.stop()
    }

    function shoot(file) {
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400)
        let done = false
        let saved = false
        // The whole window: the sheets and dialogs lie in its overlay, outside the root item.
        verify(testCase.Window.window.contentItem.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function layouts_data() {
        return [
            { tag: "light_wide", dark: false, width: 1000, height: 720 },
            { tag: "dark_wide", dark: true, width: 1000, height: 720 },
            { tag: "light_compact", dark: false, width: 420, height: 760 },
            { tag: "dark_compact", dark: true, width: 420, height: 760 }
        ]
    }
    function setLayout(data) {
        Theme.dark = data.dark
        const window = testCase.Window.window
        window.width = data.width
        window.height = data.height
        root.width = data.width
        root.height = data.height
        wait(100)
    }

    function journal() {
        const list = []
        const shots = [
            { id: "pike", title: "Morning pike", species: "Pike", weightGrams: 6350, lengthMm: 890, method: "Lure", bait: "Spinner",
              rig: "Wire trace", description: "Took the spinner right at the edge of the reeds, released after a quick photo.", photos: 4 },
            { id: "perch", title: "Perch by the pier", species: "Perch", weightGrams: 420, lengthMm: 265, method: "Float", bait: "Worm", photos: 1 },
            { id: "bream", title: "Evening bream", species: "Bream", weightGrams: 2350, lengthMm: 455, method: "Feeder", photos: 2 },
            { id: "roach", title: "Just a photo", photos: 1 }
        ]
        for (let i = 0; i < shots.length; ++i) {
            const s = shots[i]
            const paths = []
            for (let p = 0; p < s.photos; ++p)
                paths.push(CatchFixture.writePhoto("photos/2024/06/" + s.id + p + ".jpg", 900, 600, i * 3 + p))
            list.push(CatchFixture.addCatch(Object.assign({ imagePaths: paths, latitude: 53.2707 + i / 100, longitude: -9.0568,
                                                           date: "2024-06-1" + i + "T0" + (6 + i) + ":45:00" }, s)))
        }
        return list
    }

    function test_viewer_data() { return layouts_data() }
    function test_viewer(data) {
        setLayout(data)
        const gallery = stack.push(galleryComponent, { catches: journal(), initialIndex: 0 }, StackView.Immediate)
        gallery.forceActiveFocus()
        tryCompare(findChild(gallery, "gallery_photo"), "status", Image.Ready, 5000)
        shoot("catch_viewer_" + data.tag + ".png")
        gallery.model.mapExpanded = true
        shoot("catch_viewer_map_" + data.tag + ".png")
    }

    function test_rows_data() { return layouts_data() }
    function test_rows(data) {
        setLayout(data)
        stack.push(tilesComponent, { catchList: journal() }, StackView.Immediate)
        shoot("catch_rows_" + data.tag + ".png")
    }

    function test_editSheet_data() { return layouts_data() }
    function test_editSheet(data) {
        setLayout(data)
        const list = journal()
        WindowServices.showSheet("qrc:/Tarnwick/widgets/EditCatchSheet.qml", { catchItem: list[0] },
                                 { scrollControlled: true, key: "edit_catch_sheet" })
        tryVerify(function() { const s = findChild(root, "edit_catch_sheet"); return s !== null && s.opened }, 3000)
        shoot("edit_catch_sheet_" + data.tag + ".png")
        const weight = findChild(root, "edit_catch_weight")
        weight.forceActiveFocus()
        weight.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "600000") keyClick(c)
        const length = findChild(root, "edit_catch_length")
        length.forceActiveFocus()
        length.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "9000") keyClick(c)
        mouseClick(findChild(root, "edit_catch_save"))
        tryVerify(function() { return weight.hasError && length.hasError }, 3000)
        shoot("edit_catch_sheet_refused_" + data.tag + ".png")
    }

    function test_addSheet_data() { return layouts_data() }
    function test_addSheet(data) {
        setLayout(data)
        const path = CatchFixture.writePhoto("photos/pending/p1.jpg", 900, 600, 5)
        WindowServices.showSheet("qrc:/Tarnwick/widgets/AddCatchSheet.qml",
                                 { imagePath: path, latitude: 53.2707, longitude: -9.0568, dateTime: "2024-03-05T15:07:00" },
                                 { scrollControlled: true, key: "add_catch_sheet" })
        tryVerify(function() { const s = findChild(root, "add_catch_sheet"); return s !== null && s.opened }, 3000)
        tryCompare(findChild(root, "add_catch_photo"), "status", Image.Ready, 5000)
        shoot("add_catch_sheet_" + data.tag + ".png")
        findChild(root, "catch_form_method").forceActiveFocus()
        shoot("add_catch_sheet_dropdown_" + data.tag + ".png")
        // Measures over the journal's limits: the reasons under their fields, in their units.
        for (const name of ["catch_form_length", "catch_form_weight"]) {
            const field = findChild(root, name)
            field.forceActiveFocus(Qt.TabFocusReason)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of "600") keyClick(c)
        }
        keyClick(Qt.Key_Return)
        tryVerify(function() { return findChild(root, "catch_form_weight").hasError }, 3000)
        shoot("add_catch_sheet_refused_" + data.tag + ".png")
    }
}
