import QtQuick
import Tarnwick

// The sign-in screen while no session token is held, else the navigation shell.
FocusScope {
    id: gate
    objectName: "auth_gate"
    focus: true
    property bool signedIn: gateModel.signedIn

    AuthGateModel { id: gateModel }

    Component { id: signIn; AuthScreen {} }
    Component { id: shell; AppShell {} }

    Loader {
        objectName: "auth_gate_content"
        anchors.fill: parent
        focus: true
        sourceComponent: gate.signedIn ? shell : signIn
    }
}
