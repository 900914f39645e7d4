import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the first pages for review, drawn by a real (virtual) X server: the setup wizard's
// three steps, the sign-in screen's panels, the about page and the page shown for a library that
// is open on another computer, in light and dark. They are saved
// as PNG files in the test's working folder (<build>/screenshots); nothing is compared.
TestCase {
    id: testCase
    name: "Screenshots"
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
    Component { id: aboutComponent; AboutScreen {} }
    Component { id: troubleComponent; LibraryTroubleScreen {} }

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
    }

    function shoot(file) {
        // The pointer rests in a corner, so no control is drawn hovered.
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400) // the pager's slide and the fields' label animations settle
        let done = false
        let saved = false
        verify(root.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function shades_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    function test_setup_data() { return shades_data() }
    function test_setup(data) {
        Theme.dark = data.dark
        const wizard = stack.push(setupComponent, {}, StackView.Immediate)
        tryVerify(function() { return !wizard.model.lookingUp }, 3000)
        shoot("setup_welcome_" + data.tag + ".png")
        wizard.model.goToStep(1)
        shoot("setup_country_" + data.tag + ".png")
        // The list reached by the keys: its ring round the card.
        findChild(wizard, "setup_country_list").forceActiveFocus(Qt.TabFocusReason)
        shoot("setup_country_ring_" + data.tag + ".png")
        wizard.model.goToStep(2)
        shoot("setup_folder_" + data.tag + ".png")
    }

    function test_signIn_data() { return shades_data() }
    function test_signIn(data) {
        Theme.dark = data.dark
        const auth = stack.push(authComponent, {}, StackView.Immediate)
        shoot("sign_in_google_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.Login
        auth.model.email = "angler"
        auth.model.submitLogin()
        shoot("sign_in_login_errors_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.Register
        shoot("sign_in_register_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.ForgotPassword
        shoot("sign_in_reset_" + data.tag + ".png")
    }

    function test_about_data() { return shades_data() }
    function test_about(data) {
        Theme.dark = data.dark
        stack.push(aboutComponent, {}, StackView.Immediate)
        shoot("about_" + data.tag + ".png")
    }

    function test_libraryInUse_data() { return shades_data() }
    function test_libraryInUse(data) {
        Theme.dark = data.dark
        LibraryGateFixture.start("anotherComputer")
        const page = stack.push(troubleComponent, {}, StackView.Immediate)
        tryVerify(function() { return page.model.message !== "" }, 3000)
        // As the root gate does: the first way on takes the keys, and shows them.
        findChild(page, "library_retry").forceActiveFocus()
        shoot("library_in_use_" + data.tag + ".png")
        stack.clear(StackView.Immediate)
        LibraryGateFixture.stop()
    }
}
