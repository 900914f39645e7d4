import QtQuick
import QtQuick.Layouts
import Tarnwick

// The map's card of a tapped venue: type icon, name and close icon; type, region and catch count
// with a chevron; the species when there are any. A tap elsewhere opens the venue's page.
Rectangle {
    id: card
    property string name: ""
    property string iconName: ""
    property string subtitle: ""
    property string species: ""
    signal open()
    signal close()

    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: Theme.surfaceContainerLow
    border.color: Theme.withAlpha(Theme.shadow, 0.15)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: card.iconName; size: 24; color: Theme.onSurface }
            PlainLabel {
                Layout.fillWidth: true
                textStyle: "titleMedium"
                text: card.name
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Icon {
                objectName: "venue_preview_close"
                name: "close"
                size: 20
                MouseArea { anchors.fill: parent; anchors.margins: -6; cursorShape: Qt.PointingHandCursor; onClicked: card.close() }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                objectName: "venue_preview_subtitle"
                Layout.fillWidth: true
                textStyle: "bodySmall"
                color: Theme.onSurfaceVariant
                text: card.subtitle
                elide: Text.ElideRight
            }
            Icon { name: "chevron_right"; size: 20; color: Theme.onSurfaceVariant }
        }
        PlainLabel {
            Layout.fillWidth: true
            visible: card.species !== ""
            textStyle: "bodySmall"
            text: card.species
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
