import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The catch row and its thumbnail over a real journal: keys, chips, units, the action/trophy
// matrix, and the tap that opens the photo viewer on the tile's list.
TestCase {
    id: testCase
    name: "CatchTile"
    width: 600
    height: 500
    when: windowShown
    visible: true

    // Stands in for the frame's page stack: records what is pushed.
    Item {
        id: navigatorHost
        property var pushed: []
        function pushPage(page, properties) {
            pushed = pushed.concat([{ page: String(page), properties: properties }])
            return true
        }
        function popPage() { return true }
    }

    Component { id: tileComponent; CatchListTile { width: 500 } }
    Component { id: thumbComponent; CatchThumbnail { objectName: "thumb" } }

    function init() {
        CatchFixture.start()
        navigatorHost.pushed = []
        AppNavigator.host = navigatorHost
    }
    function cleanup() {
        AppNavigator.host = null
        CatchFixture.stop()
    }

    function photo(name, seed) {
        return CatchFixture.writePhoto("photos/2024/06/" + name + ".jpg", 320, 240, seed || 0)
    }
    function tile(item, props) {
        return createTemporaryObject(tileComponent, testCase, Object.assign({ catchItem: item, catches: [item], index: 0 }, props || {}))
    }

    function test_thumbnailBadge_data() {
        return [
            { tag: "one photo", count: 1, badge: false },
            { tag: "two photos", count: 2, badge: true, text: "2" },
            { tag: "three photos", count: 3, badge: true, text: "3" }
        ]
    }
    function test_thumbnailBadge(data) {
        const thumb = createTemporaryObject(thumbComponent, testCase, { imagePath: photo("t"), size: 72, borderRadius: 8, photoCount: data.count })
        compare(findChild(thumb, "thumb_badge").visible, data.badge)
        if (data.badge) compare(findChild(thumb, "thumb_count").text, data.text)
        const image = findChild(thumb, "").children[0]
        compare(thumb.width, 72)
    }

    function test_thumbnailOfAMissingPhotoShowsThePlaceholder() {
        const thumb = createTemporaryObject(thumbComponent, testCase, { imagePath: "photos/2024/06/gone.jpg", size: 72, photoCount: 1 })
        tryVerify(function() { const p = findChild(thumb, "thumb_placeholder"); return p !== null && p.visible }, 2000)
    }

    function test_rowContents() {
        const item = CatchFixture.addCatch({ id: "abc", title: "Morning pike", species: "Pike", weightGrams: 2350, lengthMm: 655,
                                             method: "Lure", rig: "Drop shot", imagePaths: [photo("a"), photo("b", 1)], date: "2024-06-01T09:00:00" })
        const row = tile(item, { showEdit: true, showDelete: true })
        verify(findChild(row, "catch_tile_abc") !== null)
        compare(findChild(row, "catch_title_abc").text, "Morning pike")
        compare(findChild(row, "catch_species_abc").text, "Pike")
        compare(findChild(row, "catch_weight_abc").text, "2.35 kg")
        compare(findChild(row, "catch_length_abc").text, "65.5 cm")
        // Method and rig, no bait: two chips, method first.
        compare(findChild(row, "catch_chip_abc_0").text, "Lure")
        compare(findChild(row, "catch_chip_abc_1").text, "Drop shot")
        compare(findChild(row, "catch_chip_abc_2"), null)
        compare(findChild(row, "catch_thumb_abc").photoCount, 2)
        verify(findChild(row, "edit_catch_abc").visible)
        verify(findChild(row, "delete_catch_abc").visible)
        compare(findChild(row, "edit_catch_abc").ToolTip.text, "Edit catch")
        compare(findChild(row, "delete_catch_abc").ToolTip.text, "Delete catch")

        // The open tile follows the unit system at once.
        CatchFixture.setUnitSystem("imperial")
        compare(findChild(row, "catch_weight_abc").text, "5 lb 2.9 oz")
        compare(findChild(row, "catch_length_abc").text, "25.8 in")
    }

    function test_titleOnly() {
        const item = CatchFixture.addCatch({ id: "bare", title: "Just a photo", imagePaths: [photo("bare")], date: "2024-06-01T09:00:00" })
        const row = tile(item)
        verify(!findChild(row, "catch_species_bare").visible)
        verify(!findChild(row, "catch_weight_bare").parent.visible)
        verify(!findChild(row, "catch_length_bare").parent.visible)
        verify(!findChild(row, "catch_chips_bare").visible)
        verify(!findChild(row, "catch_trophy_bare").visible)
    }

    function test_actionsAndTrophy_data() {
        return [
            { tag: "both, best", edit: true, del: true, best: true, trophy: false },
            { tag: "edit only, best", edit: true, del: false, best: true, trophy: false },
            { tag: "delete only, best", edit: false, del: true, best: true, trophy: false },
            { tag: "none, best", edit: false, del: false, best: true, trophy: true },
            { tag: "none, not best", edit: false, del: false, best: false, trophy: false }
        ]
    }
    function test_actionsAndTrophy(data) {
        const best = CatchFixture.addCatch({ id: "best", title: "Big", species: "Perch", weightGrams: 900,
                                             imagePaths: [photo("best")], date: "2024-06-01T09:00:00" })
        const other = CatchFixture.addCatch({ id: "small", title: "Small", species: "Perch", weightGrams: 300, lengthMm: 100,
                                              imagePaths: [photo("small")], date: "2024-06-02T09:00:00" })
        const lighter = CatchFixture.addCatch({ id: "short", title: "Short", species: "Perch", weightGrams: 200, lengthMm: 90,
                                                imagePaths: [photo("short")], date: "2024-06-03T09:00:00" })
        const item = data.best ? best : lighter
        const row = tile(item, { showEdit: data.edit, showDelete: data.del })
        compare(findChild(row, "edit_catch_" + item.id).visible, data.edit)
        compare(findChild(row, "delete_catch_" + item.id).visible, data.del)
        compare(findChild(row, "catch_trophy_" + item.id).visible, data.trophy)
    }

    function test_buttonsReportOnly() {
        const item = CatchFixture.addCatch({ id: "k1", title: "K", imagePaths: [photo("k1")], date: "2024-06-01T09:00:00" })
        const row = tile(item, { showEdit: true, showDelete: true })
        const edits = signalSpy.createObject(testCase, { target: row, signalName: "editClicked" })
        const deletes = signalSpy.createObject(testCase, { target: row, signalName: "deleteClicked" })
        mouseClick(findChild(row, "edit_catch_k1"))
        mouseClick(findChild(row, "delete_catch_k1"))
        compare(edits.count, 1)
        compare(deletes.count, 1)
        // The buttons do not open the viewer.
        compare(navigatorHost.pushed.length, 0)
        edits.destroy()
        deletes.destroy()
    }

    Component { id: signalSpy; SignalSpy {} }

    function test_tapOpensTheViewerOnTheList() {
        const list = []
        for (let i = 0; i < 3; ++i)
            list.push(CatchFixture.addCatch({ id: "t" + i, title: "Catch " + i, imagePaths: [photo("t" + i, i)],
                                              date: "2024-06-0" + (i + 1) + "T09:00:00" }))
        const third = tile(list[2], { catches: list, index: 2 })
        mouseClick(findChild(third, "catch_tile_t2"), 200, 20)
        compare(navigatorHost.pushed.length, 1)
        const push = navigatorHost.pushed[0]
        compare(push.page, "qrc:/Tarnwick/screens/CatchGalleryScreen.qml")
        compare(push.properties.initialIndex, 2)
        compare(push.properties.catches.length, 3)
        compare(push.properties.catches[2].id, "t2")

        // Enter on the focused card opens it too.
        findChild(third, "catch_tile_t2").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(navigatorHost.pushed.length, 2)
    }

    function test_viewerOpening_data() {
        return [
            { tag: "inside", count: 3, index: 1, opened: true, at: 1 },
            { tag: "deleted meanwhile (-1)", count: 3, index: -1, opened: true, at: 0 },
            { tag: "past the end", count: 3, index: 7, opened: true, at: 2 },
            { tag: "empty list", count: 0, index: 0, opened: false }
        ]
    }
    function test_viewerOpening(data) {
        const list = []
        for (let i = 0; i < data.count; ++i)
            list.push(CatchValues.fromMap({ id: "v" + i, title: "V", imagePaths: [] }))
        compare(CatchGallery.open(list, data.index), data.opened)
        compare(navigatorHost.pushed.length, data.opened ? 1 : 0)
        if (data.opened) compare(navigatorHost.pushed[0].properties.initialIndex, data.at)
    }
}
