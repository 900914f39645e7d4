import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

TestCase {
    id: testCase
    name: "UiButtons"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Column {
        spacing: 8
        KitButton { id: signIn; objectName: "auth_submit"; text: "Sign in" }
        IconButton { id: icon; objectName: "edit_catch_1"; iconName: "edit" }
        FloatingActionButton { id: fab; objectName: "import_fab"; iconName: "add_a_photo" }
        KitCard { id: card; objectName: "settings_clear_data"; text: "Clear All Data"; width: 200 }
        KitButton { objectName: "toggle_kit"; text: "Pin"; checkable: true }
        IconButton { objectName: "toggle_icon"; iconName: "push_pin"; checkable: true }
        FloatingActionButton { objectName: "toggle_fab"; iconName: "push_pin"; checkable: true }
        KitCard { objectName: "toggle_card"; text: "Pinned"; width: 200; checkable: true }
    }
    SignalSpy { id: toggles; signalName: "toggled" }

    SignalSpy { id: clicks; target: signIn; signalName: "clicked" }
    SignalSpy { id: iconClicks; target: icon; signalName: "clicked" }
    SignalSpy { id: fabClicks; target: fab; signalName: "clicked" }
    SignalSpy { id: cardClicks; target: card; signalName: "clicked" }

    function init() {
        toggles.target = null
        signIn.busy = false
        clicks.clear()
        iconClicks.clear()
        fabClicks.clear()
        cardClicks.clear()
    }

    function test_busyShowsSpinnerAndTakesNoClicks() {
        mouseClick(signIn)
        compare(clicks.count, 1)
        signIn.busy = true
        const busyIndicator = findChild(signIn, "auth_submit_spinner")
        verify(busyIndicator.visible)
        verify(busyIndicator.running)
        mouseClick(signIn)
        compare(clicks.count, 1)
        signIn.busy = false
        verify(!busyIndicator.visible)
        mouseClick(signIn)
        compare(clicks.count, 2)
    }

    function test_iconButtons() {
        compare(icon.contentItem.text, "edit")
        compare(icon.contentItem.font.family, Theme.iconFontFamily)
        mouseClick(icon)
        compare(iconClicks.count, 1)
        mouseClick(fab)
        compare(fabClicks.count, 1)
    }

    // A held key presses a focused button once: Enter on its first press, Space on its last
    // release; the auto-repeats in between press nothing.
    function test_aHeldKeyPressesOnce_data() {
        const rows = []
        for (const b of [{ name: "kit button", button: "auth_submit" }, { name: "icon button", button: "edit_catch_1" },
                         { name: "floating button", button: "import_fab" }, { name: "card", button: "settings_clear_data" }]) {
            rows.push({ tag: b.name + ", Return", button: b.button, key: Qt.Key_Return })
            rows.push({ tag: b.name + ", Enter", button: b.button, key: Qt.Key_Enter })
            rows.push({ tag: b.name + ", Space", button: b.button, key: Qt.Key_Space })
        }
        return rows
    }
    function test_aHeldKeyPressesOnce(data) {
        const spies = { auth_submit: clicks, edit_catch_1: iconClicks, import_fab: fabClicks, settings_clear_data: cardClicks }
        const spy = spies[data.button]
        const button = findChild(testCase, data.button)
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        KeyEvents.hold(button, data.key, 6)
        compare(spy.count, 1)
        // Pressed again, it presses again.
        keyClick(data.key)
        compare(spy.count, 2)
    }

    // Enter toggles a checkable control as Space does: checked flips, toggled and clicked follow;
    // a held Enter toggles once.
    function test_enterTogglesACheckable_data() {
        const rows = []
        for (const name of ["toggle_kit", "toggle_icon", "toggle_fab", "toggle_card"]) {
            rows.push({ tag: name + ", Return", button: name, key: Qt.Key_Return })
            rows.push({ tag: name + ", keypad Enter", button: name, key: Qt.Key_Enter })
            rows.push({ tag: name + ", Space", button: name, key: Qt.Key_Space })
        }
        return rows
    }
    function test_enterTogglesACheckable(data) {
        const button = findChild(testCase, data.button)
        button.checked = false
        toggles.target = button
        toggles.clear()
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key)
        verify(button.checked)
        compare(toggles.count, 1)
        keyClick(data.key)
        verify(!button.checked)
        compare(toggles.count, 2)
        KeyEvents.hold(button, data.key, 5)
        verify(button.checked)
        compare(toggles.count, 3)
    }

    // A busy button takes no press from the keys, nor passes Enter on.
    function test_busyTakesNoKeys_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Space", key: Qt.Key_Space }
        ]
    }
    function test_busyTakesNoKeys(data) {
        signIn.forceActiveFocus(Qt.TabFocusReason)
        signIn.busy = true
        keyClick(data.key)
        compare(clicks.count, 0)
        signIn.busy = false
        keyClick(data.key)
        compare(clicks.count, 1)
    }
}
