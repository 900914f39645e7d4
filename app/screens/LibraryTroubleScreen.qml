import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// In place of the setup wizard when the stored library folder could not be opened but is kept:
// what happened, and the ways on.
Rectangle {
    id: screen
    objectName: "library_trouble_screen"
    color: Theme.surface

    property LibraryTroubleScreenModel model: LibraryTroubleScreenModel {}

    // A button handed the keys by the screen, not by a click, marks them with its ring.
    function ringWhenHanded(button) {
        if (button.activeFocus && (button.focusReason === Qt.OtherFocusReason || button.focusReason === Qt.ActiveWindowFocusReason))
            button.focusReason = Qt.TabFocusReason
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(parent.width - 48, 520)
            x: (parent.width - width) / 2
            y: Math.max(24, (screen.height - implicitHeight) / 2)
            spacing: 0

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: screen.model.kind === "noAppFolder" ? "folder"
                    : screen.model.kind === "failed" ? "error_outline" : "lock"
                size: 56
                color: screen.model.kind === "failed" ? Theme.error : Theme.primary
            }
            PlainLabel {
                objectName: "library_trouble_title"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: screen.model.title
                textStyle: "headlineSmall"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PlainLabel {
                objectName: "library_trouble_message"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: screen.model.message
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            TextEdit {
                objectName: "library_trouble_folder"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: screen.model.folder
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                horizontalAlignment: TextEdit.AlignHCenter
                font.family: "monospace"
                font.pixelSize: Theme.bodyMedium.pixelSize
                color: Theme.onSurface
                selectionColor: Theme.withAlpha(Theme.primary, 0.4)
            }

            KitButton {
                id: retryButton
                objectName: "library_retry"
                visible: screen.model.canRetry
                focus: visible
                // Enter presses the button that holds the keys from the start, so it shows so.
                onActiveFocusChanged: screen.ringWhenHanded(retryButton)
                onFocusReasonChanged: screen.ringWhenHanded(retryButton)
                Layout.fillWidth: true
                Layout.topMargin: 24
                kind: "filled"
                iconName: "refresh"
                text: "Try again"
                busy: screen.model.busy
                enabled: !screen.model.busy
                onClicked: screen.model.retry()
            }
            KitButton {
                id: startNewButton
                objectName: "library_start_new"
                visible: screen.model.canStartNew
                focus: visible
                // Enter presses the button that holds the keys from the start, so it shows so.
                onActiveFocusChanged: screen.ringWhenHanded(startNewButton)
                onFocusReasonChanged: screen.ringWhenHanded(startNewButton)
                Layout.fillWidth: true
                Layout.topMargin: 24
                kind: "filled"
                iconName: "create_new_folder"
                text: "Start a new library here"
                busy: screen.model.busy
                enabled: !screen.model.busy
                onClicked: screen.model.startNewLibrary()
            }
            KitButton {
                objectName: "library_open_anyway"
                visible: screen.model.canOpenAnyway
                Layout.fillWidth: true
                Layout.topMargin: 8
                kind: "outlined"
                iconName: "lock_open"
                text: "Open anyway"
                enabled: !screen.model.busy
                onClicked: screen.model.openAnyway()
            }
            KitButton {
                objectName: "library_choose_other"
                visible: screen.model.canChooseAnother
                Layout.fillWidth: true
                Layout.topMargin: 8
                kind: "outlined"
                iconName: "folder_open"
                text: "Choose another folder"
                enabled: !screen.model.busy
                onClicked: screen.model.chooseAnotherFolder()
            }
            KitButton {
                objectName: "library_quit"
                visible: screen.model.canQuit
                Layout.fillWidth: true
                Layout.topMargin: 8
                kind: "text"
                text: "Quit"
                enabled: !screen.model.busy
                onClicked: screen.model.quit()
            }
        }
    }
}
