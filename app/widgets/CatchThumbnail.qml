import QtQuick
import Tarnwick

// The square photo of a catch with a count of its photos.
//
// API (keep stable; other pages use it):
//   imagePath: string    the catch's first photo path (library-relative, or absolute)
//   size: real           the edge of the square, logical pixels (72 in the catch row, 56 on the map)
//   borderRadius: real   its corner radius (8 at both uses)
//   photoCount: int      the catch's number of photos; above 1 a badge shows it
// Child keys follow the thumbnail's objectName: "<key>_badge", "<key>_count", "<key>_placeholder".
Item {
    id: thumb
    property string imagePath: ""
    property real size: 72
    property real borderRadius: 8
    property int photoCount: 1

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    PlatformImage {
        id: photo
        anchors.fill: parent
        path: thumb.imagePath
        fit: Image.PreserveAspectCrop
        radius: thumb.borderRadius
        errorComponent: Rectangle {
            objectName: thumb.objectName !== "" ? thumb.objectName + "_placeholder" : ""
            radius: thumb.borderRadius
            color: Theme.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: "photo"
                size: Math.min(32, thumb.size * 0.45)
                color: Theme.withAlpha(Theme.onSurfaceVariant, 0.6)
            }
        }
    }

    Rectangle {
        objectName: thumb.objectName !== "" ? thumb.objectName + "_badge" : ""
        visible: thumb.photoCount > 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 2
        anchors.bottomMargin: 2
        width: badgeRow.implicitWidth + 8
        height: badgeRow.implicitHeight + 2
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.87)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 2
            Icon {
                name: "photo_library"
                size: 10
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: thumb.objectName !== "" ? thumb.objectName + "_count" : ""
                text: String(thumb.photoCount)
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 10
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
