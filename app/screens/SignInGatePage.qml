import QtQuick
import Tarnwick

// The sign-in screen as the sign-in gate shows it.
Item {
    objectName: "sign_in_gate_page"
    PlainLabel {
        anchors.centerIn: parent
        text: "Sign in"
        textStyle: "headlineSmall"
    }
}
