import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

TestCase {
    id: testCase
    name: "UiSnackBar"
    width: 800
    height: 600
    when: windowShown
    visible: true

    property int undoCount: 0
    property int otherCount: 0

    QtObject {
        id: journal
        property int pagesDestroyed: 0
        function undo() { testCase.undoCount++ }
    }

    WindowRoot {
        id: root
        anchors.fill: parent
        StackView {
            id: stack
            anchors.fill: parent
            initialItem: Item {}
        }
    }

    Component {
        id: deletingPage
        Item {
            property QtObject journal
            Component.onDestruction: journal.pagesDestroyed++
            // An Undo whose page is gone by the time it is used: the action holds on to what
            // outlives the page (a local copy), not to names of the page's own scope.
            function deleteSomething() {
                const target = journal
                WindowServices.showSnackBar("Catch deleted", {
                    actionLabel: "Undo",
                    durationMs: null,
                    onAction: function() { target.undo() }
                })
            }
        }
    }

    readonly property var bar: root.overlayHost.snackBar

    function child(name) { return findChild(root, name) }

    function init() {
        undoCount = 0
        otherCount = 0
    }
    function cleanup() {
        WindowServices.hideSnackBar()
        tryVerify(function() { return !bar.visible })
        while (stack.depth > 1) stack.pop(null, StackView.Immediate)
    }

    function test_showsTextAndAction() {
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        compare(bar.objectName, "snack_bar")
        compare(child("snack_bar_text").text, "Catch deleted")
        compare(child("snack_bar_text").textFormat, Text.PlainText)
        const action = child("snack_bar_action")
        verify(action.visible)
        compare(action.text, "Undo")
        mouseClick(action)
        compare(undoCount, 1)
        tryVerify(function() { return !bar.visible })
        // The action runs once only.
        WindowServices.triggerSnackBarAction(bar.snackId)
        compare(undoCount, 1)
    }

    function test_withoutActionShowsNoButton() {
        WindowServices.showSnackBar("Failed to fetch weather data")
        tryVerify(function() { return bar.opened })
        verify(!child("snack_bar_action").visible)
        verify(!child("snack_bar_close").visible)
    }

    function test_newOneReplacesTheOld() {
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        const firstId = bar.snackId
        WindowServices.showSnackBar("Trip deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.otherCount++ }
        })
        compare(child("snack_bar_text").text, "Trip deleted")
        verify(bar.opened)
        // The replaced one's action is gone.
        WindowServices.triggerSnackBarAction(firstId)
        compare(undoCount, 0)
        mouseClick(child("snack_bar_action"))
        compare(otherCount, 1)
        compare(undoCount, 0)
    }

    function test_survivesAPagePop() {
        const page = stack.push(deletingPage, { journal: journal }, StackView.Immediate)
        page.deleteSomething()
        stack.pop(StackView.Immediate)
        compare(stack.depth, 1)
        tryVerify(function() { return journal.pagesDestroyed === 1 }, 3000, "the popped page is destroyed")
        tryVerify(function() { return bar.opened })
        compare(child("snack_bar_text").text, "Catch deleted")
        mouseClick(child("snack_bar_action"))
        compare(undoCount, 1)
    }

    function test_defaultTimesOutAfterFourSeconds() {
        WindowServices.showSnackBar("1 catch saved")
        tryVerify(function() { return bar.opened })
        compare(WindowServices.snackBarDefaultMs, 4000)
        compare(bar.durationMs, 4000)
        verify(bar.timeoutRunning)
    }

    function test_shortTimeOutCloses() {
        WindowServices.showSnackBar("Could not open picker: denied", { durationMs: 300 })
        compare(bar.durationMs, 300)
        verify(bar.timeoutRunning)
        tryVerify(function() { return !bar.visible }, 3000)
    }

    function test_noTimeOutStaysUntilDismissed() {
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        compare(bar.durationMs, -1)
        verify(!bar.timeoutRunning)
        wait(200)
        verify(bar.opened)
        // Dismissing does not undo.
        const close = child("snack_bar_close")
        verify(close.visible)
        mouseClick(close)
        tryVerify(function() { return !bar.visible })
        compare(undoCount, 0)
    }
}
