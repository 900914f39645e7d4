import QtQuick
import QtQuick.Layouts
import Tarnwick

// The details of one point of interest: its type, label, tags and position, and "Delete Pin",
// which closes the sheet with "delete" (the venue page removes the point).
Item {
    id: sheet
    property string typeLabel: ""
    property string icon: "place"
    property color color: Theme.onSurface
    property var label: null
    property var chips: []
    property string positionText: ""
    signal done(var value)

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Icon { name: sheet.icon; size: 32; color: sheet.color }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "poi_details_type"
                    Layout.fillWidth: true
                    text: sheet.typeLabel
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                }
                PlainLabel {
                    objectName: "poi_details_label"
                    Layout.fillWidth: true
                    visible: sheet.label !== null && sheet.label !== undefined
                    text: visible ? sheet.label : ""
                    wrapMode: Text.Wrap
                }
            }
        }
        Flow {
            objectName: "poi_details_tags"
            Layout.fillWidth: true
            visible: sheet.chips.length > 0
            spacing: 6
            Repeater {
                model: sheet.chips
                Rectangle {
                    objectName: "poi_details_tag_" + index
                    implicitWidth: tagRow.implicitWidth + 16
                    implicitHeight: 28
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outlineVariant
                    Row {
                        id: tagRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon { name: modelData.icon; size: 16; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { text: modelData.label; textStyle: "labelMedium"; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
        PlainLabel {
            objectName: "poi_details_position"
            Layout.fillWidth: true
            text: sheet.positionText
            textStyle: "bodySmall"
            color: Theme.onSurfaceVariant
        }
        KitButton {
            objectName: "poi_details_delete"
            Layout.fillWidth: true
            kind: "outlined"
            destructive: true
            iconName: "delete_outline"
            text: "Delete Pin"
            onClicked: sheet.done("delete")
        }
    }
}
