import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

// The gates at the root of the window's page stack: the four first screens, and a page pushed
// over the shell that stays open when the session ends underneath it.
TestCase {
    id: testCase
    name: "FrameGates"
    width: 900
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 900
        height: 700
        StackView {
            id: stack
            anchors.fill: parent
            focus: true
            initialItem: RootGate { id: gate }
        }
        Item {
            id: pageHost
            function pushPage(page, properties) { return stack.push(page, properties || {}) !== null }
            function popPage() { return stack.depth > 1 ? stack.pop() !== null : false }
        }
    }

    function child(name) { return findChild(stack, name) }
    function authGate() { return findChild(gate, "auth_gate") }

    function init() {
        AppNavigator.host = pageHost
        while (stack.depth > 1) stack.pop(null, StackView.Immediate)
    }

    function show(screen, signedIn) {
        gate.screen = screen
        if (screen === RootGateModel.SignInGate) {
            tryVerify(function() { return authGate() !== null })
            authGate().signedIn = signedIn
        }
    }

    function test_firstScreen_data() {
        return [
            { tag: "settings loading", screen: RootGateModel.Loading, signedIn: false, shown: "frame_loading" },
            { tag: "no library folder", screen: RootGateModel.Setup, signedIn: false, shown: "setup_screen" },
            { tag: "folder, no token", screen: RootGateModel.SignInGate, signedIn: false, shown: "auth_screen" },
            { tag: "folder and token", screen: RootGateModel.SignInGate, signedIn: true, shown: "app_shell" }
        ]
    }
    function test_firstScreen(data) {
        show(data.screen, data.signedIn)
        const names = ["frame_loading", "setup_screen", "auth_screen", "app_shell"]
        for (let i = 0; i < names.length; ++i) {
            const item = child(names[i])
            if (names[i] === data.shown) verify(item !== null && item.visible, names[i] + " shown")
            else tryVerify(function() { return child(names[i]) === null }, 3000, names[i] + " not built")
        }
        compare(stack.depth, 1)
    }

    function test_pushedPageSurvivesSignOut() {
        show(RootGateModel.SignInGate, true)
        verify(child("app_shell") !== null)
        verify(AppNavigator.push("qrc:/Tarnwick/screens/AboutScreen.qml", {}))
        tryCompare(stack, "busy", false)
        compare(stack.depth, 2)
        const about = stack.currentItem
        compare(about.objectName, "about_screen")

        authGate().signedIn = false
        // The sign-in screen replaced the shell underneath; the pushed page is still on top.
        compare(stack.depth, 2)
        compare(stack.currentItem, about)
        tryVerify(function() { return child("app_shell") === null })
        verify(child("auth_screen") !== null)

        verify(AppNavigator.pop())
        tryCompare(stack, "busy", false)
        compare(stack.depth, 1)
        verify(child("auth_screen").visible)
    }

    function test_setupDoneMovesOnWithoutNavigation() {
        show(RootGateModel.Setup, false)
        verify(child("setup_screen") !== null)
        show(RootGateModel.SignInGate, false)
        tryVerify(function() { return child("setup_screen") === null })
        verify(child("auth_screen") !== null)
        compare(stack.depth, 1)
    }

    // A back request (Escape) reaches the wizard at the root of the stack without a click first:
    // refused on steps 1 and 2, which step back instead.
    function test_backRequestReachesTheWizard() {
        show(RootGateModel.Setup, false)
        const wizard = child("setup_screen")
        verify(wizard !== null)
        wizard.model.goToStep(2)
        keyClick(Qt.Key_Escape)
        compare(wizard.step, 1)
        keyClick(Qt.Key_Escape)
        compare(wizard.step, 0)
        keyClick(Qt.Key_Escape)
        compare(wizard.step, 0)
        compare(stack.depth, 1)
    }
}
