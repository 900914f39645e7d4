import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

// The sign-in panels on the real view: keys, fields kept across panels, checks only on submit.
TestCase {
    id: testCase
    name: "AuthPanels"
    width: 800
    height: 800
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component {
        id: screenComponent
        AuthScreen { anchors.fill: parent }
    }
    Component {
        id: sizedComponent
        AuthScreen {}
    }

    property var screen: null

    function init() { screen = createTemporaryObject(screenComponent, root) }

    function child(name) { return findChild(screen, name) }
    function press(name) {
        const item = child(name)
        verify(item, name)
        verify(item.visible, name + " visible")
        mouseClick(item)
        // Let the column lay out the panel shown before the next click aims at it.
        waitForRendering(screen)
    }
    function type(name, text) {
        const field = child(name)
        mouseClick(field)
        for (let i = 0; i < text.length; ++i) keyClick(text.charAt(i))
    }

    function test_opensOnTheBrowserPanel() {
        compare(screen.mode, AuthScreenModel.Google)
        verify(child("google_sign_in").visible)
        compare(child("google_sign_in").text, "Sign in with Google")
        verify(!child("auth_email").visible)
        verify(!child("auth_password").visible)
        verify(!child("auth_error").visible)
    }

    function test_panelsKeepTheirFields() {
        press("auth_email_sign_in")
        compare(screen.mode, AuthScreenModel.Login)
        type("auth_email", "ann@example.ie")
        type("auth_password", "secret12")
        compare(child("auth_password").echoMode, TextInput.Password)
        press("auth_go_register")
        compare(screen.mode, AuthScreenModel.Register)
        compare(child("auth_email").text, "ann@example.ie")
        compare(child("auth_password").text, "secret12")
        compare(child("auth_password").label, "Password (min 8 characters)")
        verify(child("auth_display_name").visible)
        verify(child("auth_confirm_password").visible)
        type("auth_display_name", "ann lee")
        compare(child("auth_display_name").text, "Ann Lee")
        // One flag hides both password fields.
        mouseClick(findChild(child("auth_confirm_password"), "auth_confirm_password_visibility"))
        compare(child("auth_password").echoMode, TextInput.Normal)
        compare(child("auth_confirm_password").echoMode, TextInput.Normal)
        press("auth_go_sign_in")
        compare(child("auth_email").text, "ann@example.ie")
        compare(child("auth_password").text, "secret12")
        press("auth_back_to_google")
        press("auth_email_sign_in")
        compare(child("auth_email").text, "ann@example.ie")
        // "Forgot password?" empties the e-mail.
        press("auth_forgot_password")
        compare(screen.mode, AuthScreenModel.ForgotPassword)
        compare(child("auth_email").text, "")
        verify(!child("auth_password").visible)
        press("auth_back_to_sign_in")
        compare(child("auth_password").text, "secret12")
    }

    function test_fieldsAreCheckedOnlyOnSubmit() {
        press("auth_email_sign_in")
        type("auth_email", "angler")
        const error = findChild(child("auth_email"), "auth_email_error")
        verify(!error.visible)
        press("auth_submit_login")
        tryVerify(function() { return error.visible })
        compare(error.text, "Enter a valid email")
        compare(findChild(child("auth_password"), "auth_password_error").text, "Required")
        press("auth_go_register")
        press("auth_submit_register")
        tryVerify(function() { return child("auth_display_name").errorText === "Required" })
        compare(child("auth_confirm_password").errorText, "")
    }
    // A failed request shows its line below the form, which stays where it was (no account
    // service here, so every request fails).
    function test_failureLineAppearsBelowTheForm_data() {
        return [
            { tag: "log-in", open: ["auth_email_sign_in"], fill: { auth_email: "ann@example.ie", auth_password: "secret12" },
              submit: "auth_submit_login", error: "Login failed. Check your connection and try again." },
            { tag: "registration", open: ["auth_create_account"],
              fill: { auth_display_name: "Ann", auth_email: "ann@example.ie", auth_password: "secret12", auth_confirm_password: "secret12" },
              submit: "auth_submit_register", error: "Registration failed. Check your connection and try again." },
            { tag: "reset", open: ["auth_email_sign_in", "auth_forgot_password"], fill: { auth_email: "ann@example.ie" },
              submit: "auth_submit_reset", error: "Request failed. Check your connection and try again." }
        ]
    }
    function test_failureLineAppearsBelowTheForm(data) {
        for (const key of data.open) press(key)
        for (const name in data.fill) type(name, data.fill[name])
        const email = child("auth_email")
        const submit = child(data.submit)
        const emailY = email.mapToItem(screen, 0, 0).y
        const submitY = submit.mapToItem(screen, 0, 0).y
        mouseClick(submit)
        const error = child("auth_error")
        tryVerify(function() { return error.visible })
        compare(error.text, data.error)
        waitForRendering(screen)
        compare(email.mapToItem(screen, 0, 0).y, emailY)
        compare(submit.mapToItem(screen, 0, 0).y, submitY)
        verify(error.mapToItem(screen, 0, 0).y > submitY)
        // Typing on and failing again moves nothing either.
        type("auth_email", "x")
        mouseClick(submit)
        tryVerify(function() { return !screen.model.loading && error.visible })
        waitForRendering(screen)
        compare(submit.mapToItem(screen, 0, 0).y, submitY)
    }

    // The e-mail form opened by keys or mouse hands the keys to its first field: typing fills it
    // and Tab goes on to the password.
    function test_emailFormTakesTheKeys_data() {
        return [
            { tag: "Space", opener: "auth_email_sign_in", key: Qt.Key_Space },
            { tag: "Return", opener: "auth_email_sign_in", key: Qt.Key_Return },
            { tag: "mouse", opener: "auth_email_sign_in", key: 0 },
            { tag: "back from the reset panel", reset: true, opener: "auth_back_to_sign_in", key: 0 }
        ]
    }
    function test_emailFormTakesTheKeys(data) {
        if (data.reset) {
            press("auth_email_sign_in")
            press("auth_forgot_password")
            compare(screen.mode, AuthScreenModel.ForgotPassword)
        }
        const opener = child(data.opener)
        if (data.key !== 0) {
            for (let i = 0; i < 20 && !opener.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(opener.activeFocus, data.opener + " never reached by Tab")
            keyClick(data.key)
        } else {
            mouseClick(opener)
        }
        compare(screen.mode, AuthScreenModel.Login)
        waitForRendering(screen)
        const email = child("auth_email")
        verify(email.activeFocus, "the e-mail field has no focus")
        keyClick("a")
        compare(email.text, "a")
        keyClick(Qt.Key_Tab)
        verify(child("auth_password").activeFocus, "Tab did not go on to the password")
    }

    // Tab goes from the password on to its show/hide eye, with its ring; Enter or Space shows
    // the password there, and a click on the eye leaves the keys in the field.
    function test_passwordEyeByKeys_data() {
        return [{ tag: "Enter", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space }]
    }
    function test_passwordEyeByKeys(data) {
        press("auth_email_sign_in")
        waitForRendering(screen)
        const field = child("auth_password")
        const eye = findChild(field, "auth_password_visibility")
        field.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(eye.activeFocus, "Tab skips the eye")
        verify(findChild(eye, "focus_ring").visible)
        compare(field.echoMode, TextInput.Password)
        keyClick(data.key)
        tryCompare(field, "echoMode", TextInput.Normal)
        mouseClick(field)
        mouseClick(eye)
        tryCompare(field, "echoMode", TextInput.Password)
        verify(field.activeFocus, "a click on the eye took the keys from the field")
    }

    // The browser sign-in refused at once (the loopback port taken by another program): its
    // message shows below the panel, the panel stays where it was, and no warning is given.
    function test_refusedBrowserSignInShowsItsMessage_data() {
        const portTaken = "Could not start OAuth callback listener on port 8765. Another process may be using it. (Address already in use)"
        return [
            { tag: "port taken, wide", message: portTaken, width: 800, height: 800 },
            { tag: "port taken, narrow and short", message: portTaken, width: 320, height: 480 },
            { tag: "one line", message: "Sign-in refused", width: 800, height: 800 }
        ]
    }
    function test_refusedBrowserSignInShowsItsMessage(data) {
        failOnWarning(/.*/)
        screen.visible = false
        screen = createTemporaryObject(sizedComponent, root, { model: AuthFixture.refusingModel(data.message),
                                                                width: data.width, height: data.height })
        waitForRendering(screen)
        const google = child("google_sign_in")
        const googleY = google.mapToItem(screen, 0, 0).y
        mouseClick(google)
        const error = child("auth_error")
        tryVerify(function() { return error.visible && !screen.model.loading })
        compare(error.text, data.message)
        waitForRendering(screen)
        compare(google.mapToItem(screen, 0, 0).y, googleY)
        verify(error.mapToItem(screen, 0, 0).y > googleY)
        // Pressed again, it fails the same way.
        mouseClick(google)
        tryVerify(function() { return !screen.model.loading })
        waitForRendering(screen)
        compare(error.text, data.message)
        compare(google.mapToItem(screen, 0, 0).y, googleY)
    }
}
