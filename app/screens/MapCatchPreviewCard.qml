import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnwick

// The map's card of a tapped catch: thumbnail, species (or title) and title, a close button. A
// press elsewhere on the card (a click, or Enter or Space with its focus) opens the photo viewer.
T.AbstractButton {
    id: card
    property var catchItem
    property string headline: ""
    signal open()
    signal close()
    // The card or its close button has the keyboard focus.
    readonly property bool holdsFocus: activeFocus || closeButton.activeFocus

    implicitHeight: row.implicitHeight + 24
    height: implicitHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    EnterPress.enabled: true
    onClicked: card.open()

    background: Rectangle {
        radius: 12
        color: Theme.surfaceContainerLow
        border.color: Theme.withAlpha(Theme.shadow, 0.15)
        // The state layer: hover, press and keyboard focus.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onSurface
            opacity: card.pressed ? 0.10 : card.hovered || card.visualFocus ? 0.05 : 0
        }
    }
    FocusRing { shapeRadius: 12 }
    // The pointing hand over the card; the presses are the card's own.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; cursorShape: Qt.PointingHandCursor }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        anchors.rightMargin: 6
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
        IconButton {
            id: closeButton
            objectName: "catch_preview_close"
            iconName: "close"
            iconSize: 20
            iconColor: Theme.onSurface
            toolTip: "Close"
            implicitWidth: 32
            implicitHeight: 32
            padding: 6
            Layout.alignment: Qt.AlignVCenter
            onClicked: card.close()
        }
    }
}
