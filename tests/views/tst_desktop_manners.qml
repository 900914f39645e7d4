import QtQuick
import QtTest
import Tarnwick

// Keyboard manners of the first screens: Tab stays on the step shown, Enter submits the focused
// form, Esc closes the top sheet; the country list keeps rows and its selection in a small window.
TestCase {
    id: testCase
    name: "DesktopManners"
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
    Component {
        id: authComponent
        AuthScreen { anchors.fill: parent }
    }
    Component {
        id: sheetContent
        Column {
            signal done(var value)
            width: 300
            OutlinedTextField { objectName: "sheet_field"; width: 280 }
        }
    }

    function cleanup() {
        testCase.width = 900
        testCase.height = 700
    }

    function startWizard() {
        const wizard = createTemporaryObject(wizardComponent, root)
        verify(wizard)
        tryVerify(function() { return !wizard.model.lookingUp }, 3000)
        return wizard
    }

    // Tab from the welcome step reaches only what is shown, never the hidden country search.
    function test_tabStaysOnTheShownStep() {
        const wizard = startWizard()
        const search = findChild(wizard, "setup_country_search")
        const next = findChild(wizard, "setup_next_step_0")
        wizard.forceActiveFocus()
        for (let i = 0; i < 4; ++i) {
            keyClick(Qt.Key_Tab)
            verify(!search.activeFocus, "Tab " + (i + 1) + " entered the hidden country step")
        }
        next.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(!search.activeFocus)
        keyClick(Qt.Key_L)
        compare(search.text, "")
        // Once the country step is shown its search is reachable, and the other steps are not.
        mouseClick(next)
        tryCompare(wizard, "step", 1)
        wait(400)
        let reached = false
        for (let i = 0; i < 6 && !reached; ++i) {
            keyClick(Qt.Key_Tab)
            reached = search.activeFocus
            verify(!findChild(wizard, "setup_pick_custom_folder").activeFocus)
        }
        verify(reached, "Tab never reached the shown country search")
    }

    function test_enterSubmitsTheFocusedForm_data() {
        return [
            { tag: "log-in", open: ["auth_email_sign_in"], field: "auth_password", errorOf: "auth_email", error: "Required" },
            { tag: "registration", open: ["auth_create_account"], field: "auth_confirm_password", errorOf: "auth_display_name", error: "Required" },
            { tag: "reset", open: ["auth_email_sign_in", "auth_forgot_password"], field: "auth_email", errorOf: "auth_email", error: "Required" }
        ]
    }

    function test_enterSubmitsTheFocusedForm(data) {
        const screen = createTemporaryObject(authComponent, root)
        for (const key of data.open) {
            mouseClick(findChild(screen, key))
            waitForRendering(screen)
        }
        const field = findChild(screen, data.field)
        verify(field.visible)
        mouseClick(field)
        verify(field.activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(findChild(screen, data.errorOf), "errorText", data.error)
    }

    // The column does not move when field errors appear.
    function test_signInColumnKeepsItsPlace() {
        const screen = createTemporaryObject(authComponent, root)
        mouseClick(findChild(screen, "auth_email_sign_in"))
        waitForRendering(screen)
        const email = findChild(screen, "auth_email")
        const submit = findChild(screen, "auth_submit_login")
        const emailY = email.mapToItem(screen, 0, 0).y
        const submitY = submit.mapToItem(screen, 0, 0).y
        mouseClick(submit)
        tryCompare(email, "errorText", "Required")
        waitForRendering(screen)
        compare(email.mapToItem(screen, 0, 0).y, emailY)
        compare(submit.mapToItem(screen, 0, 0).y, submitY)
    }

    function test_escapeClosesTheTopSheet() {
        let answered = false
        let answer = "none"
        WindowServices.showSheet(sheetContent, {}, { key: "manners_sheet" }).then(function(v) { answered = true; answer = v })
        tryVerify(function() { return findChild(root, "manners_sheet") !== null && findChild(root, "manners_sheet").opened })
        const field = findChild(root, "sheet_field")
        mouseClick(field)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return answered })
        compare(answer, undefined)
    }

    // At the minimum window size the list keeps several rows and shows a country far down.
    function test_countryListAtTheMinimumSize() {
        testCase.width = 400
        testCase.height = 500
        const wizard = startWizard()
        wizard.model.countryCode = "US"
        mouseClick(findChild(wizard, "setup_next_step_0"))
        tryCompare(wizard, "step", 1)
        wait(400)
        const list = findChild(wizard, "setup_country_list")
        verify(list.height >= 4 * 44, "list height " + list.height)
        let row = null
        tryVerify(function() { row = findChild(wizard, "setup_country_US"); return row !== null && row.visible })
        verify(row.highlighted)
        const top = row.mapToItem(list, 0, 0).y
        verify(top >= -1 && top + row.height <= list.height + 1, "selected row at " + top)
    }
}
