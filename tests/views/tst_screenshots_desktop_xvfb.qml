import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

// Pictures of the desktop manners and the settings page for review, in a real (virtual) X window:
// the welcome step after a Tab, the sign-in screen with field errors, the import sheet and the
// settings page with its country picker, in light and dark, compact and wide. Saved as PNG files
// in <build>/screenshots; nothing is compared.
TestCase {
    id: testCase
    name: "DesktopScreenshots"
    width: 1000
    height: 720
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
        StackView {
            id: stack
            anchors.fill: parent
        }
    }

    Component { id: setupComponent; SetupScreen {} }
    Component { id: authComponent; AuthScreen {} }
    Component { id: settingsComponent; SettingsScreen {} }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
    }
    function cleanup() {
        stack.clear(StackView.Immediate)
        testCase.width = 1000
        testCase.height = 720
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
    }

    function shoot(file) {
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400)
        let done = false
        let saved = false
        // The window's content, so the overlay's sheets and dialogs are in the picture.
        verify(root.Window.contentItem.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function cases_data() {
        return [
            { tag: "light_wide", dark: false, width: 1000, height: 720 },
            { tag: "dark_wide", dark: true, width: 1000, height: 720 },
            { tag: "light_compact", dark: false, width: 400, height: 560 },
            { tag: "dark_compact", dark: true, width: 400, height: 560 }
        ]
    }
    function size(data) {
        Theme.dark = data.dark
        testCase.width = data.width
        testCase.height = data.height
    }

    function test_welcomeAfterTab_data() { return cases_data() }
    function test_welcomeAfterTab(data) {
        size(data)
        const wizard = stack.push(setupComponent, {}, StackView.Immediate)
        tryVerify(function() { return !wizard.model.lookingUp }, 3000)
        wizard.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        shoot("desktop_welcome_tab_" + data.tag + ".png")
        wizard.model.countryCode = "US"
        wizard.model.goToStep(1)
        shoot("desktop_country_selected_" + data.tag + ".png")
    }

    function test_signInErrors_data() { return cases_data() }
    function test_signInErrors(data) {
        size(data)
        const auth = stack.push(authComponent, {}, StackView.Immediate)
        auth.model.mode = AuthScreenModel.Login
        auth.model.email = "angler"
        auth.model.submitLogin()
        shoot("desktop_sign_in_errors_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.Register
        auth.model.submitRegister()
        shoot("desktop_register_errors_" + data.tag + ".png")
    }

    function test_importSheet_data() { return cases_data() }
    function test_importSheet(data) {
        size(data)
        stack.push(settingsComponent, {}, StackView.Immediate)
        WindowServices.showSheet(Qt.resolvedUrl("qrc:/Tarnwick/screens/AppShellImportSheet.qml"), {}, { key: "import_sheet" })
        tryVerify(function() { const s = findChild(root, "import_sheet"); return s !== null && s.opened }, 3000)
        shoot("desktop_import_sheet_" + data.tag + ".png")
        // Moved by the arrows: the entry with the keys carries the ring.
        keyClick(Qt.Key_Down)
        shoot("desktop_import_sheet_keys_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
    }

    function test_settings_data() { return cases_data() }
    function test_settings(data) {
        size(data)
        stack.push(settingsComponent, {}, StackView.Immediate)
        shoot("settings_" + data.tag + ".png")
        // The Theme list open by the keys: the entry the arrows are on carries the ring.
        const themeRow = findChild(root, "settings_theme")
        const themeBox = findChild(root, "settings_theme_box")
        themeRow.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return themeBox.popup.opened }, 3000)
        keyClick(Qt.Key_Down)
        shoot("settings_theme_open_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !themeBox.popup.visible }, 3000)
        WindowServices.showDialog(Qt.resolvedUrl("qrc:/Tarnwick/screens/CountryPickerDialog.qml"),
                                  { currentCode: "IE" }, { key: "settings_country_dialog" })
        tryVerify(function() { const d = findChild(root, "settings_country_dialog"); return d !== null && d.opened }, 3000)
        shoot("settings_country_picker_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        WindowServices.confirm({ title: "Clear All Data",
                                 text: "This will permanently delete all catches, trips, pending photos, and POIs. Venue data and photos on disk will not be affected.\n\nThis action cannot be undone.",
                                 confirmLabel: "Delete Everything", cancelLabel: "Cancel", confirmKind: "destructive",
                                 key: "settings_clear_dialog" })
        tryVerify(function() { const d = findChild(root, "settings_clear_dialog"); return d !== null && d.opened }, 3000)
        shoot("settings_clear_dialog_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
    }
}
