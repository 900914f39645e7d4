import QtQuick
import QtQuick.Controls
import Tarnwick

// The root view placed in the host's window: the theme that follows the settings' theme mode, the
// window's one page stack with the root gate at its bottom, and the window's overlays.
WindowRoot {
    id: root
    objectName: "tarnwick_root"
    anchors.fill: parent

    TarnwickAppModel { id: app }

    Binding {
        target: Theme
        property: "dark"
        value: app.themeMode === "dark" || (app.themeMode === "system" && Theme.systemDark)
    }

    PageStack {
        id: stack
        objectName: "app_stack"
        anchors.fill: parent
        initialItem: RootGate {}
    }

    Component.onCompleted: {
        Theme.seedColor = "#ff2196f3"
        Theme.transitionMs = 200
        AppNavigator.host = stack
    }
}
