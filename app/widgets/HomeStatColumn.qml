import QtQuick
import Tarnwick

// One figure of the home page's summary card: an icon in the figure's colour, the value in bold
// and a muted label.
Column {
    id: stat
    property string iconName: ""
    property string value: ""
    property string label: ""
    property color tint: Theme.primary
    spacing: 4

    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: stat.iconName; size: 20; color: stat.tint }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        PlainLabel {
            objectName: stat.objectName !== "" ? stat.objectName + "_value" : ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.value
            textStyle: "titleLarge"
            font.weight: Font.Bold
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.label
            textStyle: "labelSmall"
            color: Theme.onSurfaceVariant
        }
    }
}
