import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// The root of the window's view tree: the theme's colours for the Material controls, the surface
// colour behind everything, the window's content (its children) and the overlay host on top.
Item {
    id: root
    default property alias content: contentArea.data
    property alias overlayHost: host
    property alias snackBarBottomMargin: host.snackBarBottomMargin

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // The ring comes back with the keys after a file dialog or another window had them.
    KeyFocusReturn { item: root }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
    OverlayHost {
        id: host
        anchors.fill: parent
    }
}
