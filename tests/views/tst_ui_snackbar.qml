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
        width: testCase.width
        height: testCase.height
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

    Component {
        id: twoFieldPage
        Column {
            property alias first: first
            property alias second: second
            TextField { id: first; objectName: "first_field"; width: 200 }
            TextField { id: second; objectName: "second_field"; width: 200 }
        }
    }

    Component {
        id: typingPage
        Item {
            property alias field: field
            TextField { id: field; objectName: "typing_field"; width: 200 }
        }
    }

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

    // Ctrl+Z uses an Undo the bar offers, wherever the keys are, and no other action; in a text
    // field it undoes the typing, and the bar's Undo waits. The keys never move to the bar.
    function test_ctrlZUsesTheUndo() {
        const page = stack.push(typingPage, {}, StackView.Immediate)
        page.field.forceActiveFocus(Qt.TabFocusReason)
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        verify(page.field.activeFocus, "the bar took the keys")
        keyClick("a")
        keyClick("b")
        compare(page.field.text, "ab")
        keySequence(StandardKey.Undo)
        compare(page.field.text, "", "the field's own Undo")
        compare(undoCount, 0)
        verify(bar.opened)

        page.field.focus = false
        page.forceActiveFocus()
        keySequence(StandardKey.Undo)
        compare(undoCount, 1)
        tryVerify(function() { return !bar.visible })
        keySequence(StandardKey.Undo)
        compare(undoCount, 1)

        WindowServices.showSnackBar("Could not save", {
            actionLabel: "Retry", durationMs: null, onAction: function() { testCase.otherCount++ }
        })
        tryVerify(function() { return bar.opened })
        keySequence(StandardKey.Undo)
        compare(otherCount, 0)
        verify(bar.opened)
    }

    // F6 takes the keys onto the bar, its time-out waiting meanwhile; Tab and the arrows walk its
    // buttons, Esc gives the keys back to the field, and so does the bar going.
    function test_f6TakesTheKeysOntoTheBar() {
        const page = stack.push(typingPage, {}, StackView.Immediate)
        page.field.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_F6)
        verify(page.field.activeFocus, "F6 without a bar moved the keys")
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: 2000, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        const action = child("snack_bar_action")
        keyClick(Qt.Key_F6)
        verify(action.activeFocus)
        verify(action.visualFocus)
        verify(!bar.timeoutRunning, "the bar may go while the angler is on it")
        keyClick(Qt.Key_Escape)
        verify(page.field.activeFocus)
        verify(bar.timeoutRunning)
        keyClick(Qt.Key_F6)
        keyClick(Qt.Key_Space)
        compare(undoCount, 1)
        tryVerify(function() { return !bar.visible })
        verify(page.field.activeFocus, "the keys went with the bar")

        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        keyClick(Qt.Key_F6)
        keyClick(Qt.Key_Right)
        const close = child("snack_bar_close")
        verify(close.activeFocus)
        verify(close.visualFocus)
        keyClick(Qt.Key_Left)
        verify(action.activeFocus)
        keyClick(Qt.Key_Tab)
        verify(close.activeFocus)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !bar.visible })
        compare(undoCount, 1)
        verify(page.field.activeFocus)
    }

    // Tab and Shift+Tab reach a shown bar's buttons as the stops after the window's last control
    // and before its first, and go on round; without a bar, or with one without buttons, the
    // chain wraps as before. The bar waits while the keys are on it, and Esc gives them back.
    function test_tabReachesTheBar() {
        const page = stack.push(twoFieldPage, {}, StackView.Immediate)
        page.second.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(page.first.activeFocus, "without a bar Tab wraps round")
        keyClick(Qt.Key_Backtab)
        verify(page.second.activeFocus, "without a bar Shift+Tab wraps round")

        WindowServices.showSnackBar("Saved")
        tryVerify(function() { return bar.opened })
        keyClick(Qt.Key_Tab)
        verify(page.first.activeFocus, "a bar without buttons is no stop")
        WindowServices.hideSnackBar()
        tryVerify(function() { return !bar.visible })

        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: null, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        const action = child("snack_bar_action")
        const close = child("snack_bar_close")
        verify(page.first.activeFocus, "the bar took the keys by itself")
        keyClick(Qt.Key_Tab)
        verify(page.second.activeFocus, "Tab inside the chain is the page's")
        keyClick(Qt.Key_Backtab)
        verify(page.first.activeFocus, "Shift+Tab inside the chain is the page's")
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        verify(action.activeFocus, "Tab after the last control reaches Undo")
        verify(action.visualFocus)
        keyClick(Qt.Key_Tab)
        verify(close.activeFocus)
        verify(close.visualFocus)
        keyClick(Qt.Key_Tab)
        verify(page.first.activeFocus, "Tab past the bar goes on to the first control")
        keyClick(Qt.Key_Backtab)
        verify(close.activeFocus, "Shift+Tab before the first control reaches the bar's last button")
        keyClick(Qt.Key_Backtab)
        verify(action.activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(page.second.activeFocus, "Shift+Tab past the bar goes on to the last control")
        compare(undoCount, 0)

        // A bar with a time-out waits while the keys are on it, and goes on waiting after.
        WindowServices.showSnackBar("Catch deleted", {
            actionLabel: "Undo", durationMs: 3000, onAction: function() { testCase.undoCount++ }
        })
        tryVerify(function() { return bar.opened })
        keyClick(Qt.Key_Tab)
        verify(action.activeFocus)
        verify(!bar.timeoutRunning, "the bar may go while the angler is on it")
        keyClick(Qt.Key_Escape)
        verify(page.second.activeFocus, "Esc gives the keys back where they came from")
        verify(bar.timeoutRunning)
        keyClick(Qt.Key_Backtab)
        verify(page.first.activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(action.activeFocus, "one button is first and last")
        keyClick(Qt.Key_Tab)
        verify(page.first.activeFocus)
        verify(bar.timeoutRunning)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        verify(action.activeFocus)
        keyClick(Qt.Key_Space)
        compare(undoCount, 1)
        tryVerify(function() { return !bar.visible })
        verify(page.second.activeFocus, "the keys went with the bar")
    }

    // A long text wraps whole inside the bar, and stays while it can be read; a short one keeps
    // the time-out asked for.
    function test_longTextWrapsAndStaysToBeRead() {
        root.width = 400
        const lock = "Another Tarnwick window has used this library since. This window stopped writing to it. "
                   + "Close the other window, then open the library again here to go on."
        try {
            WindowServices.showSnackBar(lock)
            tryVerify(function() { return bar.opened })
            const label = child("snack_bar_text")
            tryVerify(function() { return label.lineCount > 2 }, 3000)
            verify(!label.truncated, "cut short")
            const top = label.mapToItem(bar.contentItem, 0, 0).y
            verify(top >= 0 && top + label.height <= bar.contentItem.height + 0.5, "the text runs out of the bar")
            verify(bar.shownForMs >= lock.length * 60, "gone after " + bar.shownForMs + " ms")
            compare(bar.durationMs, WindowServices.snackBarDefaultMs)
            WindowServices.showSnackBar("1 catch saved")
            compare(bar.shownForMs, WindowServices.snackBarDefaultMs)
        } finally {
            root.width = Qt.binding(function() { return testCase.width })
        }
    }
}
