import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// "Pending Photos": the photos imported without a position, as a grid of cards; each is placed on
// the map to become a catch, or taken off the list after a question.
TopBarPage {
    id: screen
    objectName: "pending_photos_screen"
    pageTitle: "Pending Photos"
    readonly property alias model: screenModel


    PendingPhotosScreenModel { id: screenModel }

    ColumnLayout {
        objectName: "pending_empty"
        anchors.centerIn: parent
        visible: screenModel.count === 0
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "photo_library"
            size: 64
        }
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            textStyle: "titleMedium"
            text: "No pending photos"
        }
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            textStyle: "bodyMedium"
            color: Theme.onSurfaceVariant
            text: "Photos without GPS data will appear here"
        }
    }

    GridView {
        id: grid
        objectName: "pending_grid"
        visible: screenModel.count > 0
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        readonly property int columns: WindowSize.responsiveColumns(screen.Window.width > 0 ? screen.Window.width : screen.width, 2, 3, 5)
        cellWidth: width / columns
        cellHeight: cellWidth / 0.75
        model: screenModel.photos
        delegate: Item {
            required property string photoId
            required property string imagePath
            required property string fileName
            required property string dateText
            required property int index
            objectName: "pending_card_" + index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: 4
                radius: 12
                color: Theme.surfaceContainerLow
                border.color: Theme.outlineVariant
                clip: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    PlatformImage {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        path: imagePath
                        fit: Image.PreserveAspectCrop
                        errorComponent: Rectangle {
                            color: Theme.surfaceContainerHighest
                            Icon { anchors.centerIn: parent; name: "photo"; size: 40 }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 8
                        spacing: 4
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            PlainLabel {
                                Layout.fillWidth: true
                                textStyle: "bodySmall"
                                text: fileName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                textStyle: "bodySmall"
                                color: Theme.onSurfaceVariant
                                text: dateText
                                elide: Text.ElideRight
                            }
                        }
                        IconButton {
                            objectName: "pending_assign_" + index
                            iconName: "location_on"
                            ToolTip.visible: hovered
                            ToolTip.text: "Assign location"
                            onClicked: screenModel.assignLocation(photoId)
                        }
                        IconButton {
                            objectName: "pending_delete_" + index
                            iconName: "delete"
                            ToolTip.visible: hovered
                            ToolTip.text: "Delete"
                            onClicked: screenModel.confirmDelete(photoId)
                        }
                    }
                }
            }
        }
    }
}
