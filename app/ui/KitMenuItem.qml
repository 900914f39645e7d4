import QtQuick
import QtQuick.Templates as T
import Tarnwick

// One entry of a KitMenu: an optional leading icon and its text in the theme's colours; a
// destructive entry (one that removes something) is drawn in the error colour. The entry under
// the pointer or the arrows gets the state layer, and the ring while the keys move.
T.MenuItem {
    id: item
    property string iconName: ""
    property bool destructive: false

    readonly property color _foreground: !enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
                                        : destructive ? Theme.error : Theme.onSurface

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 16
    hoverEnabled: true

    contentItem: Row {
        spacing: 12
        Icon {
            visible: item.iconName !== ""
            name: item.iconName
            size: 20
            color: item.destructive ? item._foreground : Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        PlainLabel {
            objectName: item.objectName + "_text"
            text: item.text
            color: item._foreground
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        color: "transparent"
        // The state layer: the entry under the pointer or the arrow keys.
        Rectangle {
            anchors.fill: parent
            color: Theme.onSurface
            opacity: item.pressed ? 0.12 : item.highlighted ? 0.08 : 0
        }
    }

    FocusRing {
        control: item
        inset: true
    }
}
