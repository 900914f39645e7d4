import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// A round 40-pixel button holding one icon; toolTip says what it does while the pointer rests on it.
T.ToolButton {
    id: control
    property string iconName: ""
    property string toolTip: ""
    property color iconColor: checked ? Theme.primary : Theme.onSurfaceVariant
    property real iconSize: 24
    // Its keyboard focus mark, for a button on a dark photo (colours).
    property alias focusRing: ring

    hoverEnabled: true
    // Enter presses it as Space does; a held key's repeats press nothing.
    EnterPress.enabled: true
    ToolTip.visible: toolTip !== "" && hovered
    ToolTip.text: toolTip
    ToolTip.delay: 600
    implicitWidth: 40
    implicitHeight: 40
    padding: 8

    // A toggle's tooltip names what a press does now: the shared tooltip, shown or still waiting
    // out its delay over this button, takes a new text at once.
    Connections {
        target: control.ToolTip
        function onTextChanged() {
            const tip = control.ToolTip.toolTip
            if (tip && tip.parent === control) tip.text = control.ToolTip.text
        }
    }

    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : Theme.withAlpha(Theme.onSurface, 0.38)
    }
    FocusRing {
        id: ring
        shapeRadius: parent.width / 2
    }
    background: Rectangle {
        radius: width / 2
        color: control.iconColor
        opacity: !control.enabled ? 0 : control.pressed ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
    }
}
