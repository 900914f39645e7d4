import QtQuick
import Tarnwick

// A photo that fills its box (cropped), decoded off the GUI thread at twice the shown size; while
// there is no photo, or it cannot be read, a plain surface with an icon stands in its place.
Item {
    id: cover
    property url source
    property string placeholderIcon: "broken_image"
    property real iconSize: 32
    property color placeholderColor: Theme.surfaceContainerHighest
    readonly property bool showing: image.status === Image.Ready

    clip: true

    Rectangle {
        anchors.fill: parent
        visible: !cover.showing
        color: cover.placeholderColor
        Icon {
            anchors.centerIn: parent
            name: cover.placeholderIcon
            size: cover.iconSize
            color: Theme.onSurfaceVariant
        }
    }
    Image {
        id: image
        anchors.fill: parent
        source: cover.source
        visible: cover.showing
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.max(1, cover.width * 2)
        sourceSize.height: Math.max(1, cover.height * 2)
    }
}
