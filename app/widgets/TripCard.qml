import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A grid card of one fishing day: the first catch's photo, the catch count at the top right and,
// on a band darkened towards the bottom, the date, the venue (or species) and the weather.
//
// The grid hands its cards from row to row as they scroll (a card is made only when none is free),
// so a card holds only what it draws: no focus ring of its own (the grid is the Tab stop, its
// arrows move the current card and its one ring marks it), and plain Text items, in the card's
// font, rather than Labels, each of which brings the style's attached objects along. The card is
// the bare template, not the style's delegate: the style's own look (its ripple, icon and label)
// is replaced here anyway.
T.ItemDelegate {
    id: card
    // The roles of the trip card list, set by the view whenever it hands the card another day.
    required property string key
    required property string dateShort
    required property string venueLine
    required property string weatherLine
    required property int catchCount
    // The photo's absolute path, or "" for the placeholder.
    required property string photoPath

    objectName: key
    // The style's own item paddings and insets would frame the photo in a band of the background.
    padding: 0
    horizontalPadding: 0
    verticalPadding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: 12
        color: Theme.surfaceContainerHigh
    }
    contentItem: Item {
        // The photo is decoded with the card's rounded corners, so it fills the card edge to edge.
        PlatformImage {
            objectName: card.objectName !== "" ? card.objectName + "_photo" : ""
            anchors.fill: parent
            path: card.photoPath
            fit: Image.PreserveAspectCrop
            radius: 12
            errorComponent: Rectangle {
                radius: 12
                color: Theme.surfaceContainerHighest
                Icon {
                    anchors.centerIn: parent
                    name: "broken_image"
                    size: 32
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.withAlpha(Theme.onSurface, 0.08)
            visible: card.hovered
        }
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            height: 24
            width: Math.max(24, badge.implicitWidth + 12)
            radius: 12
            color: Theme.primary
            Text {
                id: badge
                anchors.centerIn: parent
                text: card.catchCount
                textFormat: Text.PlainText
                font.family: card.font.family
                font.pixelSize: Theme.labelMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.onPrimary
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: lines.implicitHeight + 28
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#00000000" }
                GradientStop { position: 1.0; color: "#D9000000" }
            }
            Column {
                id: lines
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                spacing: 1
                Text {
                    text: card.dateShort
                    textFormat: Text.PlainText
                    font.family: card.font.family
                    font.pixelSize: Theme.titleSmall.pixelSize
                    font.weight: Font.Bold
                    color: "white"
                }
                Text {
                    visible: card.venueLine !== ""
                    width: parent.width
                    text: card.venueLine
                    textFormat: Text.PlainText
                    font.family: card.font.family
                    font.pixelSize: Theme.bodySmall.pixelSize
                    font.weight: Theme.bodySmall.weight
                    color: "#DDFFFFFF"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    visible: card.weatherLine !== ""
                    width: parent.width
                    text: card.weatherLine
                    textFormat: Text.PlainText
                    font.family: card.font.family
                    font.pixelSize: Theme.bodySmall.pixelSize
                    font.weight: Theme.bodySmall.weight
                    color: "#DDFFFFFF"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
