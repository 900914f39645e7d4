import QtQuick
import QtQuick.Controls
import Tarnwick

// A personal-best card: the cover catch's photo darkened towards the bottom, the species and its
// best weight and length in white.
KitCard {
    id: card
    property string species: ""
    property string weightText: ""
    property string lengthText: ""
    property url photo

    width: 160
    height: 120
    padding: 0
    background: Rectangle {
        radius: 12
        color: Theme.surfaceContainerHigh
    }
    FocusRing {
        around: card.background
        shapeRadius: 12
        inset: true
    }
    contentItem: Item {
        clip: true
        CoverImage {
            anchors.fill: parent
            source: card.photo
            placeholderIcon: "photo"
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#00000000" }
                GradientStop { position: 1.0; color: "#E6000000" }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            spacing: 2
            PlainLabel {
                width: parent.width
                text: card.species
                textStyle: "titleSmall"
                font.weight: Font.Bold
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: 8
                Row {
                    visible: card.weightText !== ""
                    spacing: 2
                    Icon { name: "scale"; size: 12; color: "#CCFFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: card.weightText; textStyle: "labelSmall"; color: "#CCFFFFFF" }
                }
                Row {
                    visible: card.lengthText !== ""
                    spacing: 2
                    Icon { name: "straighten"; size: 12; color: "#CCFFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: card.lengthText; textStyle: "labelSmall"; color: "#CCFFFFFF" }
                }
            }
        }
    }
}
