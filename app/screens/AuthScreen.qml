import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The sign-in screen: browser sign-in, e-mail log-in, registration and password reset over one
// set of fields kept by the view-model, so switching panels keeps what was typed.
Rectangle {
    id: screen
    objectName: "auth_screen"
    color: Theme.surface

    property AuthScreenModel model: AuthScreenModel {}
    readonly property int mode: model.mode

    // Enter in a field submits the panel's form.
    function submit() {
        if (model.loading) return
        if (mode === AuthScreenModel.Register) model.submitRegister()
        else if (mode === AuthScreenModel.ForgotPassword) { if (model.confirmationText === "") model.submitForgotPassword() }
        else if (mode === AuthScreenModel.Login) model.submitLogin()
    }

    // The button pressed hides with its panel and takes the keys with it; the form's first field
    // takes them instead, so Tab and typing go on from there.
    function openEmailForm() {
        model.mode = AuthScreenModel.Login
        emailField.forceActiveFocus()
    }

    function capitaliseWords(text) {
        let out = ""
        for (let i = 0; i < text.length; ++i) {
            const c = text.charAt(i)
            out += (i === 0 || /\s/.test(text.charAt(i - 1))) ? c.toUpperCase() : c
        }
        return out
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 64, 400)
            x: (scroller.width - width) / 2
            // Centred without the error line, which then grows below and moves nothing. Reads the
            // laid-out heights only: asking the layout or a wrapping line for an implicit height
            // here makes it lay the text out in the middle of this binding, which then loops.
            y: Math.max(32, (scroller.height - height + (errorLabel.visible ? errorLabel.height + 16 : 0)) / 2)
            spacing: 0

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "phishing"
                size: 72
                color: Theme.primary
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: "Tarnwick"
                textStyle: "headlineLarge"
                horizontalAlignment: Text.AlignHCenter
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Sign in to sync and publish venues"
                color: Theme.withAlpha(Theme.onSurface, 0.6)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.preferredHeight: 32 }

            // Google panel.
            ColumnLayout {
                objectName: "auth_google_panel"
                visible: screen.mode === AuthScreenModel.Google
                Layout.fillWidth: true
                spacing: 12
                KitButton {
                    objectName: "google_sign_in"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    kind: "outlined"
                    iconName: "login"
                    text: "Sign in with Google"
                    busy: screen.model.loading
                    enabled: !screen.model.loading
                    onClicked: screen.model.signInWithGoogle()
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 12
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
                    PlainLabel { text: "or"; color: Theme.withAlpha(Theme.onSurface, 0.4) }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
                }
                KitButton {
                    objectName: "auth_email_sign_in"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    kind: "tonal"
                    text: "Sign in with email"
                    onClicked: screen.openEmailForm()
                }
                KitButton {
                    objectName: "auth_create_account"
                    Layout.alignment: Qt.AlignHCenter
                    kind: "text"
                    text: "Create an account"
                    onClicked: screen.model.mode = AuthScreenModel.Register
                }
            }

            // Display name (registration only).
            OutlinedTextField {
                id: displayNameField
                objectName: "auth_display_name"
                reserveErrorSpace: true
                onAccepted: screen.submit()
                visible: screen.mode === AuthScreenModel.Register
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                label: "Display name"
                text: screen.model.displayName
                errorText: screen.model.displayNameError
                inputMethodHints: Qt.ImhNoPredictiveText
                // Each word starts with a capital, as typed names do.
                onTextEdited: {
                    const at = cursorPosition
                    screen.model.displayName = screen.capitaliseWords(text)
                    cursorPosition = at
                }
            }

            // Reset panel heading.
            ColumnLayout {
                visible: screen.mode === AuthScreenModel.ForgotPassword
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                spacing: 8
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Reset your password"
                    textStyle: "titleLarge"
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Enter your email address and we'll send you a link to reset your password."
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }

            // E-mail: log-in, registration, and reset until a confirmation is shown.
            OutlinedTextField {
                id: emailField
                objectName: "auth_email"
                reserveErrorSpace: true
                onAccepted: screen.submit()
                visible: screen.mode === AuthScreenModel.Login || screen.mode === AuthScreenModel.Register
                         || (screen.mode === AuthScreenModel.ForgotPassword && screen.model.confirmationText === "")
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                label: "Email"
                text: screen.model.email
                onTextEdited: screen.model.email = text
                errorText: screen.model.emailError
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            }

            OutlinedTextField {
                id: passwordField
                objectName: "auth_password"
                reserveErrorSpace: true
                onAccepted: screen.submit()
                visible: screen.mode === AuthScreenModel.Login || screen.mode === AuthScreenModel.Register
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                label: screen.mode === AuthScreenModel.Register ? "Password (min 8 characters)" : "Password"
                text: screen.model.password
                onTextEdited: screen.model.password = text
                errorText: screen.model.passwordError
                passwordToggle: true
                autoTogglePassword: false
                passwordHidden: screen.model.passwordsHidden
                onPasswordToggleClicked: screen.model.passwordsHidden = !screen.model.passwordsHidden
            }

            OutlinedTextField {
                id: confirmationField
                objectName: "auth_confirm_password"
                reserveErrorSpace: true
                onAccepted: screen.submit()
                visible: screen.mode === AuthScreenModel.Register
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                label: "Confirm password"
                text: screen.model.confirmation
                onTextEdited: screen.model.confirmation = text
                errorText: screen.model.confirmationError
                passwordToggle: true
                autoTogglePassword: false
                passwordHidden: screen.model.passwordsHidden
                onPasswordToggleClicked: screen.model.passwordsHidden = !screen.model.passwordsHidden
            }

            KitButton {
                objectName: "auth_forgot_password"
                visible: screen.mode === AuthScreenModel.Login
                Layout.alignment: Qt.AlignRight
                kind: "text"
                text: "Forgot password?"
                onClicked: screen.model.forgotPasswordPressed()
            }

            KitButton {
                objectName: screen.mode === AuthScreenModel.Register ? "auth_submit_register"
                          : screen.mode === AuthScreenModel.ForgotPassword ? "auth_submit_reset" : "auth_submit_login"
                visible: screen.mode === AuthScreenModel.Login || screen.mode === AuthScreenModel.Register
                         || (screen.mode === AuthScreenModel.ForgotPassword && screen.model.confirmationText === "")
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: 48
                kind: "filled"
                text: screen.mode === AuthScreenModel.Register ? "Create account"
                    : screen.mode === AuthScreenModel.ForgotPassword ? "Send reset link" : "Sign in"
                busy: screen.model.loading
                enabled: !screen.model.loading
                onClicked: screen.submit()
            }

            // The reset confirmation.
            Rectangle {
                objectName: "auth_reset_confirmation"
                visible: screen.mode === AuthScreenModel.ForgotPassword && screen.model.confirmationText !== ""
                Layout.fillWidth: true
                Layout.preferredHeight: confirmationLabel.implicitHeight + 32
                radius: 12
                color: Theme.primaryContainer
                PlainLabel {
                    id: confirmationLabel
                    anchors.fill: parent
                    anchors.margins: 16
                    text: screen.model.confirmationText
                    color: Theme.onPrimaryContainer
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                }
            }

            RowLayout {
                visible: screen.mode === AuthScreenModel.Login || screen.mode === AuthScreenModel.Register
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                spacing: 0
                PlainLabel {
                    text: screen.mode === AuthScreenModel.Register ? "Already have an account?" : "Don't have an account?"
                    color: Theme.onSurfaceVariant
                }
                KitButton {
                    objectName: screen.mode === AuthScreenModel.Register ? "auth_go_sign_in" : "auth_go_register"
                    kind: "text"
                    text: screen.mode === AuthScreenModel.Register ? "Sign in" : "Register"
                    onClicked: screen.model.mode = screen.mode === AuthScreenModel.Register
                               ? AuthScreenModel.Login : AuthScreenModel.Register
                }
            }

            KitButton {
                objectName: "auth_back_to_google"
                visible: screen.mode === AuthScreenModel.Login
                Layout.alignment: Qt.AlignHCenter
                kind: "text"
                text: "← Back to Google Sign-In"
                onClicked: screen.model.mode = AuthScreenModel.Google
            }

            // The error banner (not on the reset panel once it shows its confirmation).
            PlainLabel {
                id: errorLabel
                objectName: "auth_error"
                visible: screen.model.errorText !== ""
                         && !(screen.mode === AuthScreenModel.ForgotPassword && screen.model.confirmationText !== "")
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: screen.model.errorText
                color: Theme.error
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            KitButton {
                objectName: "auth_back_to_sign_in"
                visible: screen.mode === AuthScreenModel.ForgotPassword
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                kind: "text"
                text: "← Back to sign in"
                onClicked: screen.openEmailForm()
            }
        }
    }
}
