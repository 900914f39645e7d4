import QtQuick
import Tarnwick

// One figure of the calendar's statistics bar: icon and bold value on a row, a small label below.
Column {
    id: item
    property string iconName: ""
    property string value: ""
    property string label: ""
    spacing: 2

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Icon { name: item.iconName; size: 16; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
        PlainLabel {
            objectName: item.objectName !== "" ? item.objectName + "_value" : ""
            text: item.value
            textStyle: "titleMedium"
            font.weight: Font.Bold
        }
    }
    PlainLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        text: item.label
        textStyle: "labelSmall"
        color: Theme.onSurfaceVariant
    }
}
