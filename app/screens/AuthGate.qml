import QtQuick
import Tarnwick

// The sign-in screen while no session token is held, else the navigation shell.
FocusScope {
    id: gate
    objectName: "auth_gate"
    focus: true
    property bool signedIn: gateModel.signedIn

    AuthGateModel { id: gateModel }

    // Loaded by file, so only the chosen screen's views are read at start.
    Loader {
        objectName: "auth_gate_content"
        anchors.fill: parent
        focus: true
        source: gate.signedIn ? "AppShell.qml" : "AuthScreen.qml"
    }
}
