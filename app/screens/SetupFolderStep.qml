import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Step 2: the library folder.
Flickable {
    id: step
    FocusInView { flickable: step }
    objectName: "setup_folder_step"
    property SetupScreenModel model

    contentHeight: content.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content
        width: Math.min(step.width - 48, 520)
        x: (step.width - width) / 2
        y: 24
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            name: "folder"
            size: 56
            color: Theme.primary
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: "Choose your library folder"
            textStyle: "headlineSmall"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Your catches, photos, and venues will be stored here. Pick a cloud-synced folder (Dropbox, Google Drive, OneDrive) if you want to sync across devices."
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        BusyIndicator {
            objectName: "setup_folder_lookup"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            visible: step.model.lookingUp
            running: visible
        }

        // The folder choice card.
        Rectangle {
            objectName: "setup_folder_card"
            visible: !step.model.lookingUp
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.preferredHeight: cardColumn.implicitHeight + 32
            radius: 12
            color: Theme.primaryContainer
            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                RowLayout {
                    spacing: 8
                    Icon { name: "folder_special"; color: Theme.onPrimaryContainer }
                    PlainLabel {
                        objectName: "setup_folder_kind"
                        text: step.model.isDefaultLocation ? "Default location" : "Custom location"
                        textStyle: "titleSmall"
                        color: Theme.onPrimaryContainer
                    }
                }
                TextEdit {
                    objectName: "setup_folder_path"
                    Layout.fillWidth: true
                    text: step.model.displayPath
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    color: Theme.onPrimaryContainer
                    selectionColor: Theme.withAlpha(Theme.primary, 0.4)
                }
            }
        }

        KitButton {
            objectName: "setup_use_default_folder"
            visible: !step.model.lookingUp && step.model.showUseDefault
            Layout.fillWidth: true
            Layout.topMargin: 16
            kind: "outlined"
            iconName: "restore"
            text: "Use default location"
            onClicked: step.model.useDefaultFolder()
        }
        KitButton {
            objectName: "setup_pick_custom_folder"
            visible: !step.model.lookingUp
            Layout.fillWidth: true
            Layout.topMargin: step.model.showUseDefault ? 8 : 16
            kind: "outlined"
            iconName: "folder_open"
            text: "Choose a different folder"
            onClicked: step.model.pickCustomFolder()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.preferredHeight: infoRow.implicitHeight + 24
            radius: 12
            color: Theme.surfaceContainerHigh
            RowLayout {
                id: infoRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Icon { Layout.alignment: Qt.AlignTop; name: "info_outline"; size: 20; color: Theme.onSurfaceVariant }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "If the folder already contains fishing photos, you'll be asked whether to import them."
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
