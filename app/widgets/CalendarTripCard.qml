import QtQuick
import QtQuick.Controls
import Tarnwick

// A card of the calendar's day list: date and venue, then the catch count and up to three
// species as tags.
KitCard {
    id: card
    property string dateText: ""
    property string venueName: ""
    property string catchLabel: ""
    property var species: []

    padding: 12
    background: Rectangle {
        radius: 12
        color: card.hovered ? Theme.surfaceContainerHighest : Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant
    }
    FocusRing {
        around: card.background
        shapeRadius: 12
        inset: true
    }
    contentItem: Column {
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            PlainLabel {
                id: date
                text: card.dateText
                textStyle: "bodyLarge"
                font.weight: Font.DemiBold
            }
            Row {
                visible: card.venueName !== ""
                spacing: 2
                width: parent.width - date.width - 8
                anchors.verticalCenter: parent.verticalCenter
                Icon { name: "place"; size: 14; color: Theme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                PlainLabel {
                    width: parent.width - 16
                    text: card.venueName
                    textStyle: "bodyMedium"
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Row {
            width: parent.width
            spacing: 6
            Icon { name: "phishing"; size: 16; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { id: count; text: card.catchLabel; textStyle: "bodyMedium"; anchors.verticalCenter: parent.verticalCenter }
            SpeciesTags {
                width: parent.width - count.width - 34
                species: card.species
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
