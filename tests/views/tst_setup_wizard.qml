import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

// The wizard's steps, keys and back requests, on the real view with its own view-model (no
// application state: the home country is the default "IE").
TestCase {
    id: testCase
    name: "SetupWizard"
    width: 900
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }

    Component {
        id: wizardComponent
        SetupScreen { anchors.fill: parent }
    }

    property var wizard: null

    function init() {
        wizard = createTemporaryObject(wizardComponent, root)
        verify(wizard)
        tryVerify(function() { return !wizard.model.lookingUp }, 3000)
    }

    function child(name) { return findChild(wizard, name) }
    function press(name) {
        const item = child(name)
        verify(item, name)
        verify(item.visible && item.enabled, name + " usable")
        mouseClick(item)
        // The pager slides for 300 ms; clicks aim at where items rest.
        wait(400)
    }

    function test_stepsAndKeys() {
        compare(wizard.step, 0)
        compare(child("setup_step_label").text, "Step 1 of 3")
        verify(!child("setup_back").visible)
        compare(child("setup_next_step_0").text, "Continue")
        press("setup_next_step_0")
        compare(wizard.step, 1)
        compare(child("setup_step_label").text, "Step 2 of 3")
        verify(child("setup_back").visible)
        verify(child("setup_country_search"))
        // Continue is enabled at once: the wizard starts with the settings' home country.
        verify(child("setup_next_step_1").enabled)
        tryVerify(function() { return child("setup_country_IE") !== null })
        verify(child("setup_country_IE").highlighted)
        verify(child("setup_country_check_IE").visible)
        press("setup_next_step_1")
        compare(wizard.step, 2)
        compare(child("setup_next_step_2").text, "Finish setup")
        verify(child("setup_pick_custom_folder").visible)
        // The documents folder is the default and the chosen folder.
        compare(child("setup_folder_path").text, wizard.model.defaultFolder + (Qt.platform.os === "windows" ? "\\" : "/") + "Tarnwick")
        compare(child("setup_folder_kind").text, "Default location")
        verify(!child("setup_use_default_folder").visible)
        compare(child("setup_next_step_2").enabled, wizard.model.defaultFolder !== "")
        verify(!child("setup_load_error_banner").visible)
    }

    function test_backRequestsStepBackOnSteps1And2() {
        press("setup_next_step_0")
        press("setup_next_step_1")
        compare(wizard.step, 2)
        verify(wizard.handleBackRequest())
        compare(wizard.step, 1)
        wizard.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(wizard.step, 0)
        // Step 0 lets the request through.
        verify(!wizard.handleBackRequest())
        compare(wizard.step, 0)
        press("setup_next_step_0")
        press("setup_back")
        compare(wizard.step, 0)
    }

    function test_countrySearchWithoutMatch() {
        press("setup_next_step_0")
        const search = child("setup_country_search")
        mouseClick(search)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Y)
        keyClick(Qt.Key_Z)
        const noMatch = child("setup_country_no_match")
        tryVerify(function() { return noMatch.visible })
        compare(noMatch.text, "No countries match \"xyz\"")
        verify(!child("setup_country_list_card").visible)
    }
    // The whole wizard by keys: Enter presses Continue, Tab or Down reaches the country list,
    // whose arrows move the choice; Enter on a focused button presses that one.
    function test_keyboardOnly() {
        wizard.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(wizard, "step", 1)
        wait(400)
        const search = child("setup_country_search")
        const list = child("setup_country_list")
        mouseClick(search)
        verify(search.activeFocus)
        keyClick(Qt.Key_Tab)
        verify(list.activeFocus, "Tab from the search reaches the list")
        compare(list.currentIndex, list.model.selectedIndex)
        const first = wizard.model.countryCode
        keyClick(Qt.Key_Down)
        verify(wizard.model.countryCode !== first, "Down moved the choice")
        const second = wizard.model.countryCode
        verify(child("setup_country_" + second).highlighted)
        keyClick(Qt.Key_Up)
        compare(wizard.model.countryCode, first)
        // From the search, Down goes into the list too; typing narrows it first.
        mouseClick(search)
        for (const c of "swe") keyClick(c)
        tryCompare(list, "count", 1)
        keyClick(Qt.Key_Down)
        verify(list.activeFocus)
        compare(wizard.model.countryCode, "SE")
        keyClick(Qt.Key_Enter)
        tryCompare(wizard, "step", 2)
        wait(400)
        // The keys stay with the wizard when the focused step slides away.
        keyClick(Qt.Key_Escape)
        tryCompare(wizard, "step", 1)
        wait(400)
        keyClick(Qt.Key_Return)
        tryCompare(wizard, "step", 2)
        wait(400)
        // The focused back button takes Enter itself.
        child("setup_back").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(wizard, "step", 1)
        wait(400)
        compare(wizard.model.countryCode, "SE")
    }

    // The country list takes the keys as one stop, and shows it: a ring round the list, which
    // Tab from the search reaches and Shift+Tab leaves.
    function test_countryListShowsTheRing() {
        press("setup_next_step_0")
        compare(wizard.step, 1)
        const search = child("setup_country_search")
        const list = child("setup_country_list")
        const ring = child("setup_country_list_ring")
        search.forceActiveFocus(Qt.TabFocusReason)
        verify(!ring.visible)
        keyClick(Qt.Key_Tab)
        verify(list.activeFocus, "Tab did not reach the list")
        verify(ring.visible, "the list has the keys and no ring")
        keyClick(Qt.Key_Down)
        verify(ring.visible)
        keyClick(Qt.Key_Backtab)
        verify(search.activeFocus)
        verify(!ring.visible)
    }

    // After the folder dialog the button that opened it has the keys and its ring again.
    function test_folderButtonShowsTheRingAfterTheDialog() {
        press("setup_next_step_0")
        press("setup_next_step_1")
        compare(wizard.step, 2)
        DialogStandIn.install()
        try {
            const button = child("setup_pick_custom_folder")
            tryVerify(function() { return button.visible })
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return DialogStandIn.opened === 1 }, 5000)
            tryVerify(function() { return button.activeFocus }, 3000)
            tryVerify(function() { return findChild(button, "focus_ring").visible }, 3000, "no ring after the dialog")
        } finally {
            DialogStandIn.remove()
        }
    }
}
