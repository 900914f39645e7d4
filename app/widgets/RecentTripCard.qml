import QtQuick
import QtQuick.Controls
import Tarnwick

// A row of the home page's recent trips: a 48-pixel photo, the date and venue, the catch count
// and up to three species as chips.
KitCard {
    id: card
    property string dateText: ""
    property string venueName: ""
    property string catchLabel: ""
    property var species: []
    property url photo

    padding: 12
    topInset: 3
    bottomInset: 3
    topPadding: 15
    bottomPadding: 15
    background: Rectangle {
        radius: 12
        color: card.hovered ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
    }
    FocusRing {
        around: card.background
        shapeRadius: 12
        inset: true
    }
    contentItem: Row {
        spacing: 12
        CoverImage {
            width: 48
            height: 48
            source: card.photo
            placeholderIcon: "photo"
            iconSize: 20
        }
        Column {
            width: parent.width - 60
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Row {
                width: parent.width
                PlainLabel {
                    id: date
                    text: card.dateText
                    textStyle: "bodyMedium"
                    font.weight: Font.DemiBold
                }
                Item { width: card.venueName !== "" ? 8 : 0; height: 1 }
                Icon {
                    visible: card.venueName !== ""
                    name: "place"
                    size: 14
                    color: Theme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: card.venueName !== "" ? 2 : 0; height: 1 }
                PlainLabel {
                    visible: card.venueName !== ""
                    width: Math.max(0, parent.width - date.width - 24)
                    text: card.venueName
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                width: parent.width
                spacing: 8
                PlainLabel { id: count; text: card.catchLabel; textStyle: "bodySmall" }
                SpeciesTags {
                    width: parent.width - count.width - 8
                    species: card.species
                }
            }
        }
    }
}
