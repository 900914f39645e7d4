import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

TestCase {
    id: testCase
    name: "UiTextField"
    width: 500
    height: 400
    when: windowShown
    visible: true

    property bool sharedHidden: true

    Column {
        spacing: 16
        OutlinedTextField {
            id: email
            objectName: "auth_email"
            label: "Email"
            clearable: true
        }
        OutlinedTextField {
            id: password
            objectName: "auth_password"
            label: "Password"
            passwordToggle: true
        }
        // Two fields hidden by one flag the screen keeps.
        OutlinedTextField {
            id: confirmation
            objectName: "auth_confirm"
            label: "Confirm password"
            passwordToggle: true
            autoTogglePassword: false
            passwordHidden: testCase.sharedHidden
            onPasswordToggleClicked: testCase.sharedHidden = !testCase.sharedHidden
        }
        OutlinedTextArea {
            id: notes
            objectName: "catch_notes"
            width: 280
            label: "Notes"
        }
        OutlinedTextField {
            id: weight
            objectName: "catch_weight"
            label: "Weight"
            suffix: "kg"
        }
    }

    SignalSpy { id: clearedSpy; target: email; signalName: "cleared" }

    function init() {
        for (const f of [email, password, confirmation, weight, notes]) {
            f.text = ""
            f.errorText = ""
        }
        password.passwordHidden = true
        sharedHidden = true
        clearedSpy.clear()
        testCase.forceActiveFocus()
    }

    function test_errorTextShowsBelowTheField() {
        const error = findChild(email, "auth_email_error")
        verify(!error.visible)
        const height = email.height
        email.errorText = "Enter a valid email"
        verify(error.visible)
        compare(error.text, "Enter a valid email")
        compare(error.textFormat, Text.PlainText)
        verify(error.y >= email.fieldHeight)
        verify(email.height > height)
        email.errorText = ""
        verify(!error.visible)
        compare(email.height, height)
    }

    function test_clearButton() {
        const clear = findChild(email, "auth_email_clear")
        verify(!clear.visible)
        mouseClick(email)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_At)
        compare(email.text, "a@")
        verify(clear.visible)
        mouseClick(clear)
        compare(email.text, "")
        compare(clearedSpy.count, 1)
        verify(!clear.visible)
        // Fields without the option have none.
        password.text = "secret"
        verify(!findChild(password, "auth_password_clear").visible)
    }

    function test_showPasswordToggle() {
        password.text = "hunter22"
        compare(password.echoMode, TextInput.Password)
        const eye = findChild(password, "auth_password_visibility")
        compare(eye.iconName, "visibility_off")
        mouseClick(eye)
        compare(password.echoMode, TextInput.Normal)
        compare(eye.iconName, "visibility")
        mouseClick(eye)
        compare(password.echoMode, TextInput.Password)
        // Plain fields have no toggle.
        verify(!findChild(email, "auth_email_visibility").visible)
    }

    function test_toggleOfASharedFlag() {
        mouseClick(findChild(confirmation, "auth_confirm_visibility"))
        compare(sharedHidden, false)
        compare(confirmation.echoMode, TextInput.Normal)
        mouseClick(findChild(confirmation, "auth_confirm_visibility"))
        compare(sharedHidden, true)
        compare(confirmation.echoMode, TextInput.Password)
    }

    function test_notesGrowWithTheirText() {
        const oneLine = notes.height
        compare(oneLine, 56)
        notes.text = "Fished the weed bed\nTwo runs at dusk\nLost one at the net"
        verify(notes.floated)
        verify(notes.height > oneLine)
        compare(notes.textFormat, TextEdit.PlainText)
        notes.errorText = "Too long"
        compare(findChild(notes, "catch_notes_error").text, "Too long")
    }

    function test_labelFloatsAndSuffixShows() {
        verify(!weight.floated)
        weight.text = "2.5"
        verify(weight.floated)
        weight.text = ""
        mouseClick(weight)
        verify(weight.activeFocus)
        verify(weight.floated)
        keyClick(Qt.Key_2)
        compare(weight.text, "2")
        // The suffix keeps clear of the typed text.
        verify(weight.rightPadding > 16)
    }
}
