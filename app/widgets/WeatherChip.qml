import QtQuick
import Tarnwick

// One weather value: a small icon and its text, as wide as it needs.
Row {
    id: chip
    property string icon: ""
    property string text: ""

    spacing: 4
    Icon {
        name: chip.icon
        size: 14
        color: Theme.onSurfaceVariant
        anchors.verticalCenter: parent.verticalCenter
    }
    PlainLabel {
        objectName: chip.objectName + "_text"
        text: chip.text
        textStyle: "bodySmall"
        anchors.verticalCenter: parent.verticalCenter
    }
}
