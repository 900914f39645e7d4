import QtQuick
import QtQuick.Controls
import Tarnwick

// One venue of My Venues: a small map of the venue that takes no input (a tap on it reaches the
// card), with the venue's name and "type · region" over a dark gradient along the bottom.
Item {
    id: card
    required property var venue
    property bool tilesEnabled: true
    signal clicked()

    objectName: "venue_card_" + venue.name
    readonly property var _fitPoints: venue.hasBoundary ? venue.boundary : []

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: "#FFE0E0E0"
        clip: true
        layer.enabled: true

        SlippyMap {
            id: miniMap
            anchors.fill: parent
            interactive: false
            tilesEnabled: card.tilesEnabled
            backgroundColor: "#FFE0E0E0"
            initialLatitude: card.venue.latitude
            initialLongitude: card.venue.longitude
            initialZoom: card.venue.hasBoundary ? 12 : 13
            initialFitPoints: card._fitPoints
            initialFitPadding: 16
            objectName: "venue_card_map_" + card.venue.name
            // The map takes no input, so its view is the card's alone: a card resized with the
            // window fits the boundary again rather than keep the first fit's zoom.
            function refit() {
                if (ready && card._fitPoints.length > 0 && width > 0 && height > 0)
                    controller.fitPoints(card._fitPoints, 16)
            }
            onWidthChanged: refit()
            onHeightChanged: refit()

            MapPolygon {
                visible: card.venue.hasBoundary && card.venue.isArea
                path: visible ? card.venue.boundary : []
                borderColor: card.venue.typeColor
                borderWidth: 2
                fillColor: Qt.rgba(card.venue.typeColor.r, card.venue.typeColor.g, card.venue.typeColor.b, 50 / 255)
            }
            MapPolyline {
                visible: card.venue.hasBoundary && !card.venue.isArea
                path: visible ? card.venue.boundary : []
                lineColor: card.venue.typeColor
                lineWidth: 3
            }
            MapMarker {
                latitude: card.venue.latitude
                longitude: card.venue.longitude
                width: 24
                height: 24
                tappable: false
                Icon { anchors.centerIn: parent; name: card.venue.typeIcon; size: 24; color: card.venue.typeColor }
            }
        }

        Rectangle {
            id: caption
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: captionColumn.implicitHeight + 28
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
            }
            Column {
                id: captionColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.bottomMargin: 8
                spacing: 2
                PlainLabel {
                    width: parent.width
                    text: card.venue.name
                    textStyle: "titleSmall"
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PlainLabel {
                    width: parent.width
                    text: card.venue.subtitle
                    textStyle: "bodySmall"
                    color: Qt.rgba(1, 1, 1, 0.7)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        // Above the map: the whole card, map included, takes the tap.
        AbstractButton {
            objectName: "venue_card_button_" + card.venue.name
            anchors.fill: parent
            focusPolicy: Qt.StrongFocus
            onClicked: card.clicked()
            Keys.onReturnPressed: card.clicked()
            background: Rectangle {
                radius: 12
                color: parent.pressed ? Qt.rgba(1, 1, 1, 0.12) : (parent.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                border.width: parent.activeFocus ? 2 : 0
                border.color: Theme.primary
            }
        }
    }
}
