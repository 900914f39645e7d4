import QtQuick
import Tarnwick

// A figure of the species statistics summary: the value (bold, primary colour, one line cut with
// an ellipsis) above a small muted label.
Column {
    id: stat
    property string value: ""
    property string label: ""
    spacing: 4

    PlainLabel {
        objectName: stat.objectName !== "" ? stat.objectName + "_value" : ""
        width: Math.min(implicitWidth, stat.width > 0 ? stat.width : implicitWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.value
        textStyle: "headlineSmall"
        font.bold: true
        color: Theme.primary
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    PlainLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        textStyle: "bodySmall"
        color: Theme.onSurfaceVariant
    }
}
