import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A round 40-pixel button holding one icon.
T.ToolButton {
    id: control
    property string iconName: ""
    property color iconColor: checked ? Theme.primary : Theme.onSurfaceVariant
    property real iconSize: 24

    hoverEnabled: true
    implicitWidth: 40
    implicitHeight: 40
    padding: 8

    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : Theme.withAlpha(Theme.onSurface, 0.38)
    }
    background: Rectangle {
        radius: width / 2
        color: control.iconColor
        opacity: !control.enabled ? 0 : control.pressed ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
    }
}
