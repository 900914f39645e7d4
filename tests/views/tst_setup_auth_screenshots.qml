import QtQuick
import QtTest
import Tarnwick

// Pictures of the setup and sign-in pages in light and dark for review, saved next to the test
// run (the build folder). Nothing is compared.
TestCase {
    id: testCase
    name: "SetupAuthScreenshots"
    width: 1000
    height: 720
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component { id: setupComponent; SetupScreen { anchors.fill: parent } }
    Component { id: authComponent; AuthScreen { anchors.fill: parent } }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
    }

    function shoot(item, file) {
        wait(400) // the pager's and the theme's animations settle
        let done = false
        let saved = false
        verify(item.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function test_pictures_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_pictures(data) {
        Theme.dark = data.dark
        const wizard = createTemporaryObject(setupComponent, root)
        tryVerify(function() { return !wizard.model.lookingUp }, 3000)
        shoot(root, "setup_welcome_" + data.tag + ".png")
        wizard.model.goToStep(1)
        shoot(root, "setup_country_" + data.tag + ".png")
        wizard.model.goToStep(2)
        shoot(root, "setup_folder_" + data.tag + ".png")
        wizard.destroy()

        const auth = createTemporaryObject(authComponent, root)
        shoot(root, "auth_google_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.Register
        shoot(root, "auth_register_" + data.tag + ".png")
        auth.model.mode = AuthScreenModel.Login
        auth.model.email = "angler"
        auth.model.submitLogin()
        shoot(root, "auth_login_errors_" + data.tag + ".png")
    }
}
