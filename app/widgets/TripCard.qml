import QtQuick
import QtQuick.Controls
import Tarnwick

// A grid card of one fishing day: the first catch's photo, the catch count at the top right and,
// on a band darkened towards the bottom, the date, the venue (or species) and the weather.
//
// It takes no keyboard focus of its own: the grid is the Tab stop, its arrows move the current
// card and its one focus ring (the grid's highlight) marks it. A ring in every card would be
// made with every card that scrolls in, which a brisk scroll cannot afford.
ItemDelegate {
    id: card
    property string dateText: ""
    property string venueLine: ""
    property string weatherLine: ""
    property int catchCount: 0
    // The photo's absolute path, or "" for the placeholder.
    property string photoPath: ""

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
            PlainLabel {
                id: badge
                anchors.centerIn: parent
                text: card.catchCount
                textStyle: "labelMedium"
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
                PlainLabel {
                    text: card.dateText
                    textStyle: "titleSmall"
                    font.weight: Font.Bold
                    color: "white"
                }
                PlainLabel {
                    visible: card.venueLine !== ""
                    width: parent.width
                    text: card.venueLine
                    textStyle: "bodySmall"
                    color: "#DDFFFFFF"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PlainLabel {
                    visible: card.weatherLine !== ""
                    width: parent.width
                    text: card.weatherLine
                    textStyle: "bodySmall"
                    color: "#DDFFFFFF"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
