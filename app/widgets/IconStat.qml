import QtQuick
import Tarnwick

// A small figure of a species card: an icon (18, primary colour), the value in bold and a muted
// label at size 10.
Column {
    id: stat
    property string iconName: ""
    property string value: ""
    property string label: ""
    spacing: 0

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: stat.iconName
        size: 18
        color: Theme.primary
    }
    Item { width: 1; height: 2 }
    PlainLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.value
        textStyle: "bodySmall"
        font.bold: true
    }
    PlainLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        textStyle: "bodySmall"
        font.pixelSize: 10
        color: Theme.onSurfaceVariant
    }
}
