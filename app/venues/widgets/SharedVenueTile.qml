import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One catalogue result: the kind of water, the name, "type · region · by publisher" and the first
// species with a count of the others.
ItemDelegate {
    id: tile
    required property var venue
    objectName: "shared_venue_" + venue.id
    height: 72
    leftPadding: 16
    rightPadding: 16

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        radius: 12
        color: tile.down ? Theme.surfaceContainerHigh : (tile.hovered ? Theme.surfaceContainer : Theme.surfaceContainerLow)
        border.width: tile.activeFocus ? 2 : 0
        border.color: Theme.primary
    }
    contentItem: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 4 }
        Icon { name: tile.venue.typeIcon; size: 28; color: tile.venue.typeColor }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel { Layout.fillWidth: true; text: tile.venue.name; textStyle: "titleMedium"; elide: Text.ElideRight }
            PlainLabel {
                Layout.fillWidth: true
                text: tile.venue.tileSubtitle
                textStyle: "bodySmall"
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Repeater {
            model: [tile.venue.firstSpecies, tile.venue.moreSpecies].filter(t => t !== "")
            Rectangle {
                required property string modelData
                implicitWidth: chipText.implicitWidth + 16
                implicitHeight: 24
                radius: 6
                color: Theme.secondaryContainer
                PlainLabel {
                    id: chipText
                    anchors.centerIn: parent
                    text: parent.modelData
                    textStyle: "labelSmall"
                    color: Theme.onSecondaryContainer
                }
            }
        }
        Item { Layout.preferredWidth: 4 }
    }
}
