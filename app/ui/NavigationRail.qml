import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The labelled navigation rail of medium and expanded windows. destinations: [{label, icon, key}]
// (a destination without key gets no objectName); `leading` holds an item above them (such as an
// import button), with 8 pixels below it. The owner keeps the selection as with NavigationBar.
Rectangle {
    id: rail
    property var destinations: []
    property int currentIndex: 0
    default property alias leading: leadingHolder.data
    // `byKeys`: pressed with the keyboard focus on it (Enter or Space), not clicked.
    signal destinationSelected(int index, bool byKeys)

    implicitWidth: 80
    color: Theme.surface

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        spacing: 0

        Item {
            id: leadingHolder
            anchors.horizontalCenter: parent.horizontalCenter
            width: childrenRect.width
            height: childrenRect.height + (children.length > 0 ? 8 : 0)
        }

        Repeater {
            model: rail.destinations
            delegate: T.AbstractButton {
                id: destination
                readonly property bool selected: index === rail.currentIndex
                objectName: modelData.key !== undefined ? modelData.key : ""
                text: modelData.label
                width: rail.width
                height: 72
                hoverEnabled: true
                EnterPress.enabled: true
                onClicked: rail.destinationSelected(index, destination.visualFocus)

                contentItem: Item {
                    Rectangle {
                        id: indicator
                        width: 56
                        height: 32
                        radius: 16
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4
                        color: destination.selected ? Theme.secondaryContainer : "transparent"
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Theme.onSurface
                            opacity: destination.pressed ? 0.12 : destination.hovered ? 0.08 : 0
                        }
                        FocusRing {
                            control: destination
                            shapeRadius: parent.radius
                        }
                        Icon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                        }
                    }
                    PlainLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: indicator.bottom
                        anchors.topMargin: 4
                        width: rail.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: destination.text
                        textStyle: "labelMedium"
                        font.weight: destination.selected ? Font.Bold : Theme.labelMedium.weight
                        color: destination.selected ? Theme.onSurface : Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
