import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The bottom navigation bar of compact windows. destinations: [{label, icon, key}]; each
// destination carries its key as objectName. The owner keeps the selection: bind currentIndex and
// set it in onDestinationSelected.
Rectangle {
    id: bar
    property var destinations: []
    property int currentIndex: 0
    // `byKeys`: pressed with the keyboard focus on it (Enter or Space), not clicked.
    signal destinationSelected(int index, bool byKeys)

    implicitHeight: 80
    implicitWidth: 360
    color: Theme.surfaceContainer

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.destinations
            delegate: T.AbstractButton {
                id: destination
                readonly property bool selected: index === bar.currentIndex
                objectName: modelData.key !== undefined ? modelData.key : ""
                text: modelData.label
                width: bar.destinations.length > 0 ? bar.width / bar.destinations.length : 0
                height: bar.height
                hoverEnabled: true
                EnterPress.enabled: true
                onClicked: bar.destinationSelected(index, destination.visualFocus)

                contentItem: Item {
                    Rectangle {
                        id: indicator
                        width: 64
                        height: 32
                        radius: 16
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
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
