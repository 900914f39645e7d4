import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One catch of the day with its edit and delete buttons.
Rectangle {
    id: row
    objectName: "catch_tile_" + catchId
    property string catchId: ""
    property string title: ""
    property string species: ""
    signal editRequested()
    signal deleteRequested()

    implicitHeight: 72
    radius: 12
    color: Theme.surfaceContainerLow

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                Layout.fillWidth: true
                text: row.title
                textStyle: "titleSmall"
                elide: Text.ElideRight
            }
            PlainLabel {
                visible: row.species !== ""
                text: row.species
                color: Theme.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "edit_catch_" + row.catchId
            iconName: "edit"
            ToolTip.visible: hovered
            ToolTip.text: "Edit catch"
            onClicked: row.editRequested()
        }
        IconButton {
            objectName: "delete_catch_" + row.catchId
            iconName: "delete_outline"
            ToolTip.visible: hovered
            ToolTip.text: "Delete catch"
            onClicked: row.deleteRequested()
        }
    }
}
