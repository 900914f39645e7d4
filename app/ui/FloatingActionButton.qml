import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A Material 3 floating action button (56 pixels, primary container) with one icon.
T.Button {
    id: control
    property string iconName: "add"

    hoverEnabled: true
    // Enter presses it as Space does; a held key's repeats press nothing.
    EnterPress.enabled: true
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
