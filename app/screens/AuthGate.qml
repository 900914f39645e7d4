import QtQuick
import Tarnwick

// The sign-in screen while no session token is held, else the navigation shell.
Item {
    id: gate
    objectName: "auth_gate"
    property bool signedIn: gateModel.signedIn

    AuthGateModel { id: gateModel }

    Component { id: signIn; AuthScreen {} }
    Component { id: shell; AppShell {} }

    Loader {
        objectName: "auth_gate_content"
        anchors.fill: parent
        sourceComponent: gate.signedIn ? shell : signIn
    }
}
