import QtQuick
import QtQuick.Layouts
import Tarnwick

// The map's card of a tapped catch: thumbnail, species (or title) and title, a close icon. A tap
// elsewhere on the card opens the photo viewer.
Rectangle {
    id: card
    property var catchItem
    property string headline: ""
    signal open()
    signal close()

    implicitHeight: row.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: Theme.surfaceContainerLow
    border.color: Theme.withAlpha(Theme.shadow, 0.15)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        CatchThumbnail {
            objectName: "catch_preview_thumb"
            imagePath: card.catchItem && card.catchItem.valid ? card.catchItem.imagePath : ""
            size: 56
            borderRadius: 8
            photoCount: card.catchItem && card.catchItem.valid ? card.catchItem.photoCount : 0
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                Layout.fillWidth: true
                textStyle: "titleSmall"
                text: card.headline
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainLabel {
                Layout.fillWidth: true
                textStyle: "bodySmall"
                color: Theme.onSurfaceVariant
                text: card.catchItem && card.catchItem.valid ? card.catchItem.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            objectName: "catch_preview_close"
            name: "close"
            size: 20
            MouseArea { anchors.fill: parent; anchors.margins: -6; cursorShape: Qt.PointingHandCursor; onClicked: card.close() }
        }
    }
}
