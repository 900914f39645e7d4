import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

TestCase {
    id: testCase
    name: "UiDialog"
    width: 800
    height: 600
    when: windowShown
    visible: true

    property bool answered: false
    property var answer: "unset"

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component {
        id: pickerDialog
        Column {
            signal done(var value)
            property string choice: ""
            KitButton {
                objectName: "month_3"
                text: "Mar"
                onClicked: parent.done(parent.choice)
            }
        }
    }

    function child(name) { return findChild(root, name) }
    function remember(value) {
        answer = value
        answered = true
    }
    function waitForDialog(name) {
        tryVerify(function() { const d = child(name); return d !== null && d.opened }, 3000)
        return child(name)
    }
    function waitForAnswer() {
        tryVerify(function() { return answered }, 3000)
    }

    function init() {
        answered = false
        answer = "unset"
    }
    function cleanup() {
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }

    function ask(extra) {
        WindowServices.confirm(Object.assign({
            title: "Import photos?",
            text: "Found 1 image in the selected folder.",
            confirmLabel: "Import",
            cancelLabel: "Skip",
            key: "import_dialog"
        }, extra || {})).then(remember)
        return waitForDialog("import_dialog")
    }

    function test_confirmAnswersTrue() {
        const dialog = ask()
        compare(dialog.title, "Import photos?")
        compare(child("import_dialog_text").text, "Found 1 image in the selected folder.")
        compare(child("import_dialog_confirm").text, "Import")
        mouseClick(child("import_dialog_confirm"))
        waitForAnswer()
        compare(answer, true)
    }

    function test_cancelAnswersFalse() {
        ask()
        compare(child("import_dialog_cancel").text, "Skip")
        mouseClick(child("import_dialog_cancel"))
        waitForAnswer()
        compare(answer, false)
    }

    // Enter presses the confirm button, or the cancel button when that one has the focus.
    function test_enterPressesTheDefaultOrTheFocusedButton_data() {
        return [
            { tag: "Return, nothing focused", key: Qt.Key_Return, focus: "", answer: true },
            { tag: "Enter, nothing focused", key: Qt.Key_Enter, focus: "", answer: true },
            { tag: "confirm focused", key: Qt.Key_Return, focus: "import_dialog_confirm", answer: true },
            { tag: "cancel focused", key: Qt.Key_Return, focus: "import_dialog_cancel", answer: false }
        ]
    }
    function test_enterPressesTheDefaultOrTheFocusedButton(data) {
        ask()
        if (data.focus !== "") {
            child(data.focus).forceActiveFocus(Qt.TabFocusReason)
            verify(child(data.focus).activeFocus)
        }
        keyClick(data.key)
        waitForAnswer()
        compare(answer, data.answer)
    }

    function test_dismissedAnswersNone_data() {
        return [{ tag: "escape" }, { tag: "tap outside" }]
    }
    function test_dismissedAnswersNone(data) {
        const dialog = ask()
        if (data.tag === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(root, 5, 5)
        waitForAnswer()
        compare(answer, undefined)
    }

    function test_nonDismissableOnlyClosesThroughItsButtons() {
        const dialog = ask({ dismissable: false })
        keyClick(Qt.Key_Escape)
        mouseClick(root, 5, 5)
        wait(100)
        verify(dialog.opened)
        verify(!answered)
        mouseClick(child("import_dialog_cancel"))
        waitForAnswer()
        compare(answer, false)
    }

    function test_textIsPlain() {
        const dialog = ask({ text: "<b>Pike</b> & perch" })
        const text = child("import_dialog_text")
        compare(text.textFormat, Text.PlainText)
        compare(text.text, "<b>Pike</b> & perch")
        mouseClick(child("import_dialog_cancel"))
        waitForAnswer()
    }

    function test_customDialogAnswersWithItsValue() {
        WindowServices.showDialog(pickerDialog, { choice: "2024-03" }, { key: "month_picker" }).then(remember)
        waitForDialog("month_picker")
        mouseClick(child("month_3"))
        waitForAnswer()
        compare(answer, "2024-03")
    }

    function test_customDialogDismissedAnswersNone() {
        WindowServices.showDialog(pickerDialog, {}, { key: "month_picker" }).then(remember)
        waitForDialog("month_picker")
        keyClick(Qt.Key_Escape)
        waitForAnswer()
        compare(answer, undefined)
    }

    // A dialog whose answer deletes starts on Cancel, its ring showing: Enter and Space press only
    // the focused button, so the confirm button needs Tab first.
    function test_destructiveDialogStartsOnCancel_data() {
        return [
            { tag: "Return", keys: [Qt.Key_Return], answer: false },
            { tag: "keypad Enter", keys: [Qt.Key_Enter], answer: false },
            { tag: "Space", keys: [Qt.Key_Space], answer: false },
            { tag: "Tab, then Return", keys: [Qt.Key_Tab, Qt.Key_Return], answer: true },
            { tag: "Tab, then Space", keys: [Qt.Key_Tab, Qt.Key_Space], answer: true }
        ]
    }
    function test_destructiveDialogStartsOnCancel(data) {
        ask({ title: "Clear All Data", confirmLabel: "Delete Everything", cancelLabel: "Cancel", confirmKind: "destructive" })
        const cancel = child("import_dialog_cancel")
        tryVerify(function() { return cancel.activeFocus })
        tryVerify(function() { return findChild(cancel, "focus_ring").visible })
        for (const key of data.keys) keyClick(key)
        waitForAnswer()
        compare(answer, data.answer)
    }

    // A key held since before the dialog opened (the press that opened it) answers nothing,
    // whatever the dialog's kind; a new press then answers as usual.
    function test_autoRepeatAnswersNothing_data() {
        return [
            { tag: "default answer, Return", kind: "filled", key: Qt.Key_Return, next: true },
            { tag: "default answer, Space", kind: "filled", key: Qt.Key_Space, next: true },
            { tag: "destructive, Return", kind: "destructive", key: Qt.Key_Return, next: false },
            { tag: "destructive, Space", kind: "destructive", key: Qt.Key_Space, next: false }
        ]
    }
    function test_autoRepeatAnswersNothing(data) {
        const dialog = ask({ confirmKind: data.kind })
        KeyEvents.repeat(dialog.contentItem, data.key, 8)
        wait(50)
        verify(dialog.opened)
        verify(!answered)
        keyClick(data.key === Qt.Key_Space && data.kind === "filled" ? Qt.Key_Return : data.key)
        waitForAnswer()
        compare(answer, data.next)
    }
}
