import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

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
    }

    SignalSpy { id: clicks; target: signIn; signalName: "clicked" }
    SignalSpy { id: iconClicks; target: icon; signalName: "clicked" }
    SignalSpy { id: fabClicks; target: fab; signalName: "clicked" }

    function init() {
        signIn.busy = false
        clicks.clear()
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
}
