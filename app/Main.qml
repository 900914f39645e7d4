import QtQuick
import QtQuick.Controls

// The root view placed in the host's window.
Item {
    id: root
    objectName: "tarnwick_root"
    anchors.fill: parent

    Label {
        anchors.centerIn: parent
        text: "Tarnwick"
    }
}
