import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Keyboard focus is plain to see on every kind of focusable control, in both themes: reached by
// Tab it draws a ring that stands out from the page and from the control's own colour; a click
// gives the focus but draws no ring.
TestCase {
    id: testCase
    name: "FocusRings"
    width: 1000
    height: 760
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component {
        id: controls
        Column {
            spacing: 16
            x: 40
            y: 40
            KitButton { objectName: "filled"; kind: "filled"; text: "Save" }
            KitButton { objectName: "tonal"; kind: "tonal"; text: "Save" }
            KitButton { objectName: "outlined"; kind: "outlined"; text: "Save" }
            KitButton { objectName: "text"; kind: "text"; text: "Save" }
            IconButton { objectName: "icon"; iconName: "settings"; toolTip: "Settings" }
            FloatingActionButton { objectName: "fab"; iconName: "add_a_photo" }
            FilterChip { objectName: "chip"; text: "Pike" }
        }
    }
    Component {
        id: railComponent
        NavigationRail {
            height: 400
            destinations: [{ label: "Home", icon: "home", key: "rail_home" }, { label: "Catches", icon: "phishing", key: "rail_catches" }]
        }
    }
    Component {
        id: barComponent
        NavigationBar {
            width: 400
            destinations: [{ label: "Home", icon: "home", key: "bar_home" }, { label: "Catches", icon: "phishing", key: "bar_catches" }]
        }
    }
    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    // The theme switches at once, so the colours read are the theme's own.
    function initTestCase() {
        Theme.transitionMs = 0
    }
    function cleanup() {
        Theme.dark = false
    }
    function cleanupTestCase() {
        Theme.transitionMs = 200
        JournalFixture.close()
    }

    // WCAG relative luminance and contrast of two opaque colours.
    function luminance(c) {
        const lin = function(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    function ringOf(control) {
        const ring = findChild(control, "focus_ring")
        verify(ring !== null, control.objectName + " has no focus ring")
        return ring
    }
    // Tabs forward until `control` has the focus; false when it is never reached.
    function tabTo(control, limit) {
        for (let i = 0; i < limit && !control.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        return control.activeFocus
    }
    function checkRing(control, what) {
        const ring = ringOf(control)
        verify(ring.visible, what + ": no ring on keyboard focus")
        verify(ring.width > 0 && ring.height > 0, what + ": an empty ring")
        // Stands out from the page, and from the control's own container when drawn over it.
        verify(contrast(ring.ringColor, Theme.surface) >= 3,
               what + ": ring " + ring.ringColor + " on the page " + Theme.surface)
        if (ring.inset && control.background && control.background.color !== undefined && control.background.color.a > 0.5)
            verify(contrast(ring.ringColor, control.background.color) >= 3,
                   what + ": ring " + ring.ringColor + " on the control's colour " + control.background.color)
    }

    function test_buttonsAndChips_data() {
        const rows = []
        for (const dark of [false, true])
            for (const key of ["filled", "tonal", "outlined", "text", "icon", "fab", "chip"])
                rows.push({ tag: key + (dark ? ", dark" : ", light"), key: key, dark: dark })
        return rows
    }
    function test_buttonsAndChips(data) {
        Theme.dark = data.dark
        const column = createTemporaryObject(controls, root)
        const control = findChild(column, data.key)
        waitForRendering(column)
        verify(!ringOf(control).visible)
        verify(tabTo(control, 12), data.key + " never reached by Tab")
        checkRing(control, data.key)
        // A click moves the focus: the ring goes, and a control focused by the click draws none.
        const other = findChild(column, data.key === "filled" ? "tonal" : "filled")
        mouseClick(other)
        verify(!ringOf(control).visible)
        verify(other.activeFocus)
        verify(!ringOf(other).visible, "a click drew a ring")
    }

    function test_navigationDestinations_data() {
        return [
            { tag: "rail, light", component: railComponent, keys: ["rail_home", "rail_catches"], dark: false },
            { tag: "rail, dark", component: railComponent, keys: ["rail_home", "rail_catches"], dark: true },
            { tag: "bar, light", component: barComponent, keys: ["bar_home", "bar_catches"], dark: false },
            { tag: "bar, dark", component: barComponent, keys: ["bar_home", "bar_catches"], dark: true }
        ]
    }
    function test_navigationDestinations(data) {
        Theme.dark = data.dark
        const nav = createTemporaryObject(data.component, root)
        waitForRendering(nav)
        for (const key of data.keys) {
            const destination = findChild(nav, key)
            verify(tabTo(destination, 6), key + " never reached by Tab")
            checkRing(destination, key)
            // Drawn round the destination's indicator, where the eye looks.
            const ring = ringOf(destination)
            verify(ring.width < destination.width, key + ": the ring is not round the indicator")
        }
    }

    // The home page's cards and its pending-photos banner are reached by Tab and show it.
    function test_homeCards_data() {
        return [
            { tag: "light", dark: false },
            { tag: "dark", dark: true }
        ]
    }
    function test_homeCards(data) {
        Theme.dark = data.dark
        JournalFixture.open("2024-05-20T12:00")
        JournalFixture.addTrip("t1", "2024-05-02T00:00", "Marsh Lake")
        JournalFixture.addCatch("a1", "2024-05-02T09:00", "Pike", 7000, 900)
        JournalFixture.addPendingPhotos(1)
        const home = createTemporaryObject(homeComponent, root)
        home.windowWidth = 500
        let targets = null
        tryVerify(function() {
            targets = ["home_add_photo_cta", "home_pending_banner", "home_pb_0", "home_recent_0"].map(function(k) { return findChild(home, k) })
            return targets.every(function(t) { return t !== null && t.visible })
        }, 3000)
        waitForRendering(home)
        home.forceActiveFocus()
        for (const target of targets) {
            verify(tabTo(target, 30), target.objectName + " never reached by Tab")
            checkRing(target, target.objectName)
        }
    }
}
