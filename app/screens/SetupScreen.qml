import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The first-run wizard: welcome, home country, library folder.
Rectangle {
    id: screen
    objectName: "setup_screen"
    color: Theme.surface
    focus: true

    // The view-model; a test may hand one in.
    property SetupScreenModel model: SetupScreenModel {}
    readonly property int step: model.stepIndex

    // A back request of the window (Escape, the system's back): refused on steps 1 and 2, which
    // step back instead. True when the wizard took it.
    function handleBackRequest() { return model.handleBackRequest() }

    // A focused button takes Enter itself; any other Enter presses the step's Continue (Finish on
    // the last), also from a row of the country list, which holds the focus as its current row.
    function pressEnter() {
        if (nextButton.enabled) nextButton.clicked()
    }

    // The step that slid away took the keyboard with it; the wizard takes it back, so Enter and
    // Esc go on working.
    onStepChanged: forceActiveFocus()

    Keys.onReturnPressed: screen.pressEnter()
    Keys.onEnterPressed: screen.pressEnter()
    Keys.onBackPressed: (event) => { event.accepted = screen.handleBackRequest() }
    Keys.onEscapePressed: (event) => { event.accepted = screen.handleBackRequest() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Top bar.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            IconButton {
                objectName: "setup_back"
                visible: screen.step > 0
                enabled: !screen.model.busy
                iconName: "arrow_back"
                toolTip: "Back"
                iconColor: Theme.onSurface
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                onClicked: screen.model.goToStep(screen.step - 1)
            }
            PlainLabel {
                text: "Welcome"
                textStyle: "titleLarge"
                anchors.left: parent.left
                anchors.leftMargin: screen.step > 0 ? 56 : 16
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainLabel {
                objectName: "setup_step_label"
                text: "Step " + (screen.step + 1) + " of 3"
                textStyle: "labelLarge"
                color: Theme.onSurfaceVariant
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            objectName: "setup_progress"
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            color: Theme.surfaceContainerHighest
            Rectangle {
                height: parent.height
                width: parent.width * (screen.step + 1) / 3
                color: Theme.primary
                Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
        }

        // The settings' last error (e.g. the stored folder that could not be opened).
        Rectangle {
            objectName: "setup_load_error_banner"
            visible: screen.model.lastError !== ""
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 0
            Layout.preferredHeight: bannerRow.implicitHeight + 16
            radius: 12
            color: Theme.errorContainer
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 12
                Icon { name: "error_outline"; color: Theme.onErrorContainer }
                PlainLabel {
                    objectName: "setup_load_error_text"
                    Layout.fillWidth: true
                    text: screen.model.lastError
                    wrapMode: Text.Wrap
                    color: Theme.onErrorContainer
                }
                KitButton {
                    objectName: "setup_dismiss_error"
                    kind: "text"
                    text: "Dismiss"
                    contentColor: Theme.onErrorContainer
                    onClicked: screen.model.dismissError()
                }
            }
        }

        // The pager: only the wizard's own buttons move it.
        Item {
            id: pager
            objectName: "setup_pager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Steps side by side at fixed places (a Row would close the gap of a hidden one).
            Item {
                id: pages
                x: -screen.step * pager.width
                height: pager.height
                Behavior on x { NumberAnimation { id: slide; duration: 300; easing.type: Easing.InOutQuad } }
                // A step that is not shown takes no focus and no keys: it is drawn only while it
                // slides out.
                SetupWelcomeStep {
                    x: 0
                    width: pager.width
                    height: pager.height
                    enabled: screen.step === 0
                    visible: enabled || slide.running
                }
                CountryStep {
                    x: pager.width
                    width: pager.width
                    height: pager.height
                    enabled: screen.step === 1
                    visible: enabled || slide.running
                    selectedCode: screen.model.countryCode
                    onSelected: (code) => { screen.model.countryCode = code }
                }
                SetupFolderStep {
                    x: 2 * pager.width
                    width: pager.width
                    height: pager.height
                    enabled: screen.step === 2
                    visible: enabled || slide.running
                    model: screen.model
                }
            }
        }

        KitButton {
            id: nextButton
            objectName: "setup_next_step_" + screen.step
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.preferredHeight: 48
            kind: "filled"
            text: screen.step === 2 ? "Finish setup" : "Continue"
            iconName: screen.step === 2 ? "check" : "arrow_forward"
            busy: screen.model.busy
            enabled: screen.model.canAdvance && !screen.model.busy
            onClicked: screen.model.handleNextPressed()
        }
    }
}
