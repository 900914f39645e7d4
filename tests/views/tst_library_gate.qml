import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// What a window shows when its stored library folder cannot be opened at start, through the real
// root gate and settings holder: never the setup wizard over a library that is only busy, the
// ways on that fit each case, and nothing written by a window that does not hold its library.
TestCase {
    id: testCase
    name: "LibraryGate"
    width: 900
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 900
        height: 700
        StackView {
            id: stack
            anchors.fill: parent
            focus: true
        }
    }

    Component {
        id: gateComponent
        RootGate {}
    }

    function child(name) { return findChild(root, name) }
    function shown(name) { const item = child(name); return item !== null && item.visible }
    function popupOpen(name) { const p = child(name); return p !== null && p.opened }

    function open(situation) {
        LibraryGateFixture.start(situation)
        stack.push(gateComponent, {}, StackView.Immediate)
        tryVerify(function() { return shown("library_trouble_screen") || shown("auth_screen") || shown("setup_screen") }, 5000)
    }
    function press(name) {
        const item = child(name)
        verify(item !== null, name)
        verify(item.visible && item.enabled, name + " usable")
        mouseClick(item)
    }
    function buttonsShown() {
        const names = ["library_retry", "library_open_anyway", "library_start_new", "library_choose_other", "library_quit"]
        return names.filter(function(n) { return shown(n) })
    }

    function cleanup() {
        stack.clear(StackView.Immediate)
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        LibraryGateFixture.stop()
    }

    function test_openInAnotherWindow() {
        open("anotherWindow")
        verify(shown("library_trouble_screen"))
        verify(child("setup_screen") === null)
        compare(child("library_trouble_message").text, "This library is open in another Tarnwick window.")
        compare(child("library_trouble_folder").text, LibraryGateFixture.root())
        compare(buttonsShown(), ["library_retry", "library_quit"])

        // Still held: trying again changes nothing and writes nothing.
        press("library_retry")
        tryVerify(function() { return child("library_retry").enabled }, 5000)
        verify(shown("library_trouble_screen"))
        compare(LibraryGateFixture.preferenceWrites(), 0)
        verify(!LibraryGateFixture.exists("Tarnwick/journal.db"))

        // The other window quits: trying again opens the library.
        LibraryGateFixture.releaseOtherWindow()
        press("library_retry")
        tryVerify(function() { return shown("auth_screen") }, 5000)
        tryVerify(function() { return child("library_trouble_screen") === null }, 3000)
        compare(LibraryGateFixture.lockOwner(), LibraryGateFixture.ownPid())
        compare(LibraryGateFixture.preferenceWrites(), 0)
    }

    function test_openOnAnotherComputer() {
        open("anotherComputer")
        verify(shown("library_trouble_screen"))
        compare(child("library_trouble_message").text, "This library is open in Tarnwick on another computer (fishing-laptop).")
        compare(buttonsShown(), ["library_retry", "library_open_anyway", "library_quit"])

        // Cancelled: nothing taken over.
        press("library_open_anyway")
        tryVerify(function() { return popupOpen("library_open_anyway_dialog") }, 3000)
        const dialog = child("library_open_anyway_dialog")
        verify(dialog.text.indexOf("fishing-laptop") >= 0, dialog.text)
        verify(dialog.text.indexOf("two computers write one library") >= 0, dialog.text)
        press("library_open_anyway_dialog_cancel")
        // Gone, its closing included: until then it still takes the clicks.
        tryVerify(function() { const p = child("library_open_anyway_dialog"); return p === null || !p.visible }, 3000)
        compare(LibraryGateFixture.lockOwner(), 4242)
        verify(shown("library_trouble_screen"))

        press("library_open_anyway")
        tryVerify(function() { return popupOpen("library_open_anyway_dialog") }, 3000)
        press("library_open_anyway_dialog_confirm")
        tryVerify(function() { return shown("auth_screen") }, 5000)
        compare(LibraryGateFixture.lockOwner(), LibraryGateFixture.ownPid())
    }

    function test_folderNotThere() {
        open("missing")
        verify(shown("library_trouble_screen"))
        verify(child("library_trouble_message").text.indexOf("was not found") >= 0, child("library_trouble_message").text)
        compare(buttonsShown(), ["library_retry", "library_choose_other"])
        // The angler refuses it: the wizard picks another; the stored one stays until then.
        press("library_choose_other")
        tryVerify(function() { return shown("setup_screen") }, 5000)
        compare(LibraryGateFixture.preference("library_root_path"), LibraryGateFixture.root() + "/drive/Fishing")
    }

    function test_folderWithoutItsLibrary() {
        open("noAppFolder")
        verify(shown("library_trouble_screen"))
        verify(child("library_trouble_message").text.indexOf("no longer holds its Tarnwick folder") >= 0)
        compare(buttonsShown(), ["library_start_new", "library_choose_other"])
        verify(!LibraryGateFixture.exists("Tarnwick"))
        press("library_start_new")
        tryVerify(function() { return shown("auth_screen") }, 5000)
        verify(LibraryGateFixture.exists("Tarnwick/journal.db"))
    }

    // The button the trouble screen hands the keys to shows them with its ring, and Enter
    // presses it.
    function test_theButtonWithTheKeysShowsTheRing_data() {
        return [
            { tag: "Try again", situation: "anotherWindow", button: "library_retry" },
            { tag: "Start a new library", situation: "noAppFolder", button: "library_start_new" }
        ]
    }
    function test_theButtonWithTheKeysShowsTheRing(data) {
        open(data.situation)
        const button = child(data.button)
        tryVerify(function() { return button.activeFocus }, 3000, "the screen gave the keys elsewhere")
        verify(findChild(button, "focus_ring").visible, "the keys are on " + data.tag + " without a ring")
        keyClick(Qt.Key_Return)
        if (data.situation === "noAppFolder") tryVerify(function() { return shown("auth_screen") }, 5000)
        else tryVerify(function() { return child(data.button) !== null && child(data.button).enabled }, 5000)
    }
}
