import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// A small round floating button over a map: 40 × 40 with one icon at size 20.
T.Button {
    id: control
    property string iconName: ""
    // The action of a press; no arguments, no result.
    property var onPressedAction: null

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    EnterPress.enabled: true
    implicitWidth: 40
    implicitHeight: 40
    width: 40
    height: 40
    padding: 10

    onClicked: if (onPressedAction) onPressedAction()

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
        size: 20
        color: Theme.onPrimaryContainer
    }
    FocusRing { shapeRadius: 12 }
    background: Rectangle {
        radius: 12
        color: Theme.primaryContainer
        layer.enabled: false
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onPrimaryContainer
            opacity: control.pressed ? 0.12 : control.hovered ? 0.08 : 0
        }
        // A soft shadow, as a floating button has.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: Theme.withAlpha(Theme.shadow, 0.25)
        }
    }
}
