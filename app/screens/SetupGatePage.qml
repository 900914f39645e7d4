import QtQuick
import Tarnwick

// The setup wizard as the root gate shows it.
Item {
    objectName: "setup_gate_page"
    PlainLabel {
        anchors.centerIn: parent
        text: "Setup"
        textStyle: "headlineSmall"
    }
}
