import QtQuick
import QtQuick.Controls
import Tarnwick

// The root of the window's page stack: a loading page until the settings are loaded, then the
// setup wizard while no library folder is set (or, for a stored folder that could not be opened
// but is kept, what happened and the ways on), else the sign-in gate. A change of choice replaces
// only this root; pages pushed above it stay.
FocusScope {
    id: gate
    objectName: "root_gate"
    // Keys (a back request) reach the chosen screen.
    focus: true
    property int screen: gateModel.screen

    RootGateModel { id: gateModel }

    Component {
        id: loadingPage
        Rectangle {
            objectName: "frame_loading"
            color: Theme.surface
            BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }

    // The screens are loaded by file, so only the chosen one's views are read at start.
    Loader {
        id: chosen
        objectName: "root_gate_content"
        anchors.fill: parent
        focus: true
    }
    function choose() {
        if (screen === RootGateModel.Loading) chosen.sourceComponent = loadingPage
        else chosen.source = Qt.resolvedUrl(screen === RootGateModel.Setup ? "SetupScreen.qml"
                                            : screen === RootGateModel.LibraryTrouble ? "LibraryTroubleScreen.qml"
                                            : "AuthGate.qml")
    }
    onScreenChanged: choose()
    Component.onCompleted: choose()
}
