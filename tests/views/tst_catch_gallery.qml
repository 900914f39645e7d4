import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The catch photo viewer over a real journal and real photo files: counters, arrows and dots,
// paging by keys, the facts, the maps, the one-time swipe hint and lists it must survive.
TestCase {
    id: testCase
    name: "CatchGallery"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: galleryComponent
        CatchGalleryScreen { width: 800; height: 600 }
    }

    function init() { CatchFixture.start({ has_seen_photo_swipe_hint: true }) }
    function cleanup() { CatchFixture.stop() }

    function photos(name, count) {
        const paths = []
        for (let i = 0; i < count; ++i)
            paths.push(CatchFixture.writePhoto("photos/2024/06/" + name + "_" + i + ".jpg", 160, 120, i))
        return paths
    }
    // `n` catches of one photo each, or of `photoCount` photos.
    function makeCatches(n, photoCount) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push(CatchFixture.addCatch({ id: "c" + i, title: "Catch " + i, species: "Perch", weightGrams: 100 + i,
                                              imagePaths: photos("c" + i, photoCount || 1), latitude: 53.2707, longitude: -9.0568,
                                              date: "2024-06-0" + (i % 9 + 1) + "T15:07:00" }))
        return list
    }
    function open(list, index) {
        const gallery = createTemporaryObject(galleryComponent, testCase, { catches: list, initialIndex: index })
        gallery.forceActiveFocus()
        waitForRendering(gallery)
        return gallery
    }
    function child(gallery, name) { return findChild(gallery, name) }

    function test_oneCatchOnePhoto() {
        const gallery = open(makeCatches(1), 0)
        verify(!child(gallery, "gallery_title").visible)
        verify(!child(gallery, "gallery_photo_counter").visible)
        verify(!child(gallery, "gallery_photo_up").visible)
        verify(!child(gallery, "gallery_dots").visible)
        compare(child(gallery, "gallery_swipe_hint"), null)
        verify(child(gallery, "gallery_mini_map").visible)
        verify(child(gallery, "gallery_facts").visible)
        compare(child(gallery, "gallery_species").text, "Perch")
        compare(child(gallery, "gallery_date").text, "Jun 1, 2024 3:07 PM")
        verify(child(gallery, "gallery_fact_weight").visible)
        verify(!child(gallery, "gallery_fact_photos").visible)
        // The photo is shown, decoded to the page rather than the file's size.
        const photo = child(gallery, "gallery_photo")
        tryCompare(photo, "status", Image.Ready, 3000)
        verify(!photo.failed)
    }

    function test_titleAndDots_data() {
        return [
            { tag: "eight at 2", count: 8, index: 2, title: "3 / 8", dots: false, text: "3 of 8" },
            { tag: "seven at 2", count: 7, index: 2, title: "3 / 7", dots: true },
            { tag: "two at 1", count: 2, index: 1, title: "2 / 2", dots: true }
        ]
    }
    function test_titleAndDots(data) {
        const gallery = open(makeCatches(data.count), data.index)
        compare(child(gallery, "gallery_title").text, data.title)
        verify(child(gallery, "gallery_dots").visible)
        compare(child(gallery, "gallery_dots_text").visible, !data.dots)
        if (!data.dots) {
            compare(child(gallery, "gallery_dots_text").text, data.text)
            compare(child(gallery, "gallery_dot_0"), null)
        } else {
            for (let i = 0; i < data.count; ++i) {
                const dot = child(gallery, "gallery_dot_" + i)
                verify(dot !== null)
                compare(dot.current, i === data.index)
            }
            compare(child(gallery, "gallery_dot_" + data.count), null)
        }
    }

    function test_fourPhotosArrowsAndCounter() {
        const gallery = open(makeCatches(1, 4), 0)
        const counter = child(gallery, "gallery_photo_counter_text")
        const up = child(gallery, "gallery_photo_up")
        const down = child(gallery, "gallery_photo_down")
        compare(counter.text, "1 / 4")
        verify(!up.enabled)
        verify(down.enabled)
        mouseClick(down)
        tryCompare(counter, "text", "2 / 4", 1000)
        verify(up.enabled)
        // The keyboard pages the photos too.
        keyClick(Qt.Key_Down)
        tryCompare(counter, "text", "3 / 4", 1000)
        keyClick(Qt.Key_Down)
        tryCompare(counter, "text", "4 / 4", 1000)
        verify(!down.enabled)
        keyClick(Qt.Key_Down)
        wait(350)
        compare(counter.text, "4 / 4")
        keyClick(Qt.Key_Up)
        tryCompare(counter, "text", "3 / 4", 1000)
        compare(child(gallery, "gallery_fact_photos").children[1].text, "4 photos")
    }

    function test_sidewaysAndBackShowsTheFirstPhotos() {
        const gallery = open(makeCatches(3, 2), 0)
        const counter = child(gallery, "gallery_photo_counter_text")
        keyClick(Qt.Key_Down)
        tryCompare(counter, "text", "2 / 2", 1000)
        keyClick(Qt.Key_Right)
        tryCompare(gallery.model, "currentIndex", 1, 1000)
        compare(child(gallery, "gallery_title").text, "2 / 3")
        compare(counter.text, "1 / 2")
        keyClick(Qt.Key_Left)
        tryCompare(gallery.model, "currentIndex", 0, 1000)
        compare(counter.text, "1 / 2")
        wait(50)
        compare(child(gallery, "gallery_photo_pager").currentIndex, 0)
        // Past the ends nothing moves.
        keyClick(Qt.Key_Left)
        wait(350)
        compare(gallery.model.currentIndex, 0)
    }

    function test_trophyWithoutSpeciesAndNoFacts() {
        const best = CatchFixture.addCatch({ id: "pb", title: "PB", species: "Pike", weightGrams: 5000, imagePaths: photos("pb", 1),
                                             date: "2024-06-01T09:00:00" })
        // Shown without its species but still the personal best.
        const shown = CatchValues.fromMap({ id: "pb", title: "PB", imagePaths: best.imagePaths, date: "2024-06-01T09:00:00" })
        const gallery = open([shown], 0)
        verify(!child(gallery, "gallery_species").visible)
        verify(child(gallery, "gallery_trophy").visible)
        verify(!child(gallery, "gallery_fact_chips").visible)
        verify(!child(gallery, "gallery_description").visible)
    }

    function test_miniMapOpensTheLargeMap() {
        const gallery = open(makeCatches(1), 0)
        verify(!child(gallery, "gallery_expanded_map").visible)
        mouseClick(child(gallery, "gallery_mini_map"))
        const large = child(gallery, "gallery_expanded_map")
        verify(large.visible)
        compare(large.height, gallery.height / 2)
        compare(large.y, gallery.height / 2)
        compare(child(gallery, "gallery_map_coordinates").text, "53.2707, -9.0568")
        mouseClick(child(gallery, "gallery_map_close"))
        verify(!large.visible)
    }

    // Esc closes the open large map before it would leave the viewer.
    function test_escapeClosesTheLargeMapFirst() {
        const gallery = open(makeCatches(2), 0)
        mouseClick(child(gallery, "gallery_mini_map"))
        const large = child(gallery, "gallery_expanded_map")
        verify(large.visible)
        keyClick(Qt.Key_Escape)
        verify(!large.visible)
        // The arrows still page the catches once it is closed.
        keyClick(Qt.Key_Right)
        tryCompare(gallery.model, "currentIndex", 1, 1000)
    }

    // With the large map open the photo arrows stay usable above it, clear of its close button
    // and of the photo counter.
    function test_openMapLeavesTheArrowsClear() {
        const gallery = open(makeCatches(1, 3), 0)
        mouseClick(child(gallery, "gallery_mini_map"))
        const large = child(gallery, "gallery_expanded_map")
        verify(large.visible)
        waitForRendering(gallery)
        const box = function(item) { return item.mapToItem(gallery, 0, 0, item.width, item.height) }
        const counterBox = box(child(gallery, "gallery_photo_counter"))
        for (const name of ["gallery_photo_up", "gallery_photo_down"]) {
            const arrow = box(child(gallery, name))
            verify(arrow.y + arrow.height <= box(large).y, name + " lies under the open map")
            verify(arrow.y >= counterBox.y + counterBox.height, name + " lies on the photo counter")
        }
        const counter = child(gallery, "gallery_photo_counter_text")
        mouseClick(child(gallery, "gallery_photo_down"))
        tryCompare(counter, "text", "2 / 3", 1000)
        verify(large.visible)
        mouseClick(child(gallery, "gallery_map_close"))
        verify(!large.visible)
        compare(counter.text, "2 / 3")
        // Closed, the arrows are back in the middle of the page.
        const arrows = box(child(gallery, "gallery_photo_arrows"))
        compare(arrows.y + arrows.height / 2, gallery.height / 2)
    }

    // WCAG contrast of two colours, the first laid over the second where it is translucent.
    function over(top, bottom) {
        return Qt.rgba(top.r * top.a + bottom.r * (1 - top.a), top.g * top.a + bottom.g * (1 - top.a),
                       top.b * top.a + bottom.b * (1 - top.a), 1)
    }
    function contrast(a, b) {
        const lum = function(c) {
            const lin = function(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        const la = lum(a), lb = lum(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The catch counter in the top bar stays readable over the lightest photo.
    function test_catchCounterReadableOnALightPhoto() {
        const gallery = open(makeCatches(3), 1)
        const title = child(gallery, "gallery_title")
        compare(title.text, "2 / 3")
        const backdrop = child(gallery, "gallery_title_backdrop")
        verify(backdrop !== null && backdrop.visible, "the counter has no backdrop")
        const inner = title.mapToItem(backdrop, 0, 0, title.width, title.height)
        verify(inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= backdrop.width && inner.y + inner.height <= backdrop.height)
        const ground = over(backdrop.color, Qt.rgba(1, 1, 1, 1))
        const ratio = contrast(over(title.color, ground), ground)
        verify(ratio >= 4.5, "contrast " + ratio.toFixed(2) + " over a white photo")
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

    // The chip's "Show map" tooltip goes when the map it offers is open, though the pointer
    // still rests where the chip lies under it.
    function test_showMapTooltipGoesWithTheOpenMap() {
        const gallery = open(makeCatches(1), 0)
        const chip = child(gallery, "gallery_mini_map")
        mouseMove(chip, chip.width / 2, chip.height / 2)
        tryVerify(function() { return overlayTexts().indexOf("Show map") >= 0 }, 5000)
        mouseClick(chip)
        verify(child(gallery, "gallery_expanded_map").visible)
        mouseMove(chip, chip.width / 2 + 1, chip.height / 2)
        tryVerify(function() { return overlayTexts().indexOf("Show map") < 0 }, 1000)
        wait(700)
        verify(overlayTexts().indexOf("Show map") < 0)
    }

    function test_aMissingPhotoShowsTheBrokenImage() {
        const lost = CatchValues.fromMap({ id: "lost", title: "Lost", imagePaths: ["photos/2024/06/lost.jpg"] })
        const gallery = open([lost], 0)
        tryVerify(function() { const icon = child(gallery, "gallery_broken_image"); return icon !== null && icon.visible }, 2000)
    }

    function test_listsItSurvives_data() {
        return [
            { tag: "index past the end", count: 3, index: 9, current: 2, title: "3 / 3" },
            { tag: "deleted meanwhile (-1)", count: 3, index: -1, current: 0, title: "1 / 3" },
            { tag: "empty list", count: 0, index: 0, current: 0, title: "" }
        ]
    }
    function test_listsItSurvives(data) {
        const gallery = open(makeCatches(data.count), data.index)
        compare(gallery.model.currentIndex, data.current)
        compare(gallery.model.count, data.count)
        compare(child(gallery, "gallery_title").text, data.title)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Down)
        wait(50)
    }

    function test_swipeHintOnceEver() {
        CatchFixture.start({})
        verify(!CatchFixture.hasSeenPhotoSwipeHint())
        const list = makeCatches(2, 2)
        const first = open(list, 0)
        tryVerify(function() { return child(first, "gallery_swipe_hint") !== null }, 1000)
        const hint = child(first, "gallery_swipe_hint")
        tryVerify(function() { return hint.opacity > 0.9 }, 1500)
        // Stored as soon as it is shown.
        verify(CatchFixture.hasSeenPhotoSwipeHint())
        compare(CatchFixture.preference("has_seen_photo_swipe_hint"), true)
        tryVerify(function() { return child(first, "gallery_swipe_hint") === null }, 3000)
        verify(!first.model.showSwipeHint)
        first.destroy()

        const second = open(list, 0)
        wait(100)
        compare(child(second, "gallery_swipe_hint"), null)
        verify(!second.model.showSwipeHint)
    }

    function test_noHintForOnePhoto() {
        CatchFixture.start({})
        const gallery = open(makeCatches(2, 1), 0)
        wait(100)
        compare(child(gallery, "gallery_swipe_hint"), null)
        verify(!CatchFixture.hasSeenPhotoSwipeHint())
    }
}
