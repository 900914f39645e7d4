import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnwick

// The map's card of a tapped venue: type icon, name and close button; type, region and catch
// count with a chevron; the species when there are any. A press elsewhere on the card (a click,
// or Enter or Space with its focus) opens the venue's page.
T.AbstractButton {
    id: card
    property string name: ""
    property string iconName: ""
    property string subtitle: ""
    property string species: ""
    signal open()
    signal close()
    // The card or its close button has the keyboard focus.
    readonly property bool holdsFocus: activeFocus || closeButton.activeFocus

    implicitHeight: column.implicitHeight + 24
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

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        // The close button's own padding stands in for part of the margin.
        anchors.topMargin: 6
        anchors.rightMargin: 6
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
            IconButton {
                id: closeButton
                objectName: "venue_preview_close"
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
