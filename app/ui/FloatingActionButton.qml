import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A Material 3 floating action button (56 pixels, primary container) with one icon.
T.Button {
    id: control
    property string iconName: "add"

    hoverEnabled: true
    // Enter presses a focused button as Space does (the style only takes Space). A held key's
    // repeats press nothing, nor pass on to a default answer behind the button.
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) clicked() }
    Keys.onSpacePressed: (event) => { event.accepted = event.isAutoRepeat }
    Keys.onReleased: (event) => { event.accepted = event.isAutoRepeat && event.key === Qt.Key_Space }
    implicitWidth: 56
    implicitHeight: 56
    padding: 16

    contentItem: Icon {
        name: control.iconName
        color: Theme.onPrimaryContainer
    }
    FocusRing {
        shapeRadius: 16
    }
    background: Rectangle {
        radius: 16
        color: Theme.primaryContainer
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onPrimaryContainer
            opacity: control.pressed ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
    }
}
