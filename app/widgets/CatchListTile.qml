import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The card row of one catch: cover photo, title, species, weight and length in the angler's
// units, method, bait and rig chips, and edit and delete buttons or a personal-best trophy.
//
// API (keep stable; other pages use it):
//   catchItem: catchValue   the catch shown (CatchValue from C++: catchValueList(...) gives a list)
//   catches: var            the list of catch values the photo viewer pages through on a tap
//   index: int              the position of catchItem in catches; the viewer opens there
//   showEdit: bool          shows the edit button ("edit_catch_<id>", tooltip "Edit catch")
//   showDelete: bool        shows the delete button ("delete_catch_<id>", tooltip "Delete catch")
//   signal editClicked()    the edit button was pressed; the tile does nothing else
//   signal deleteClicked()  the delete button was pressed; confirming and deleting are the user's
// The card inside carries the key "catch_tile_<id>"; the tile's own objectName is free for its
// user (the venue page sets "venue_catch_<id>"). A tap (or Enter/Space with focus) on the card
// opens CatchGalleryScreen on `catches` at `index`. Without either button, a personal best shows
// an amber trophy ("catch_trophy_<id>").
Item {
    id: tile
    property var catchItem: CatchValues.fromMap({})
    property var catches: []
    property int index: 0
    property bool showEdit: false
    property bool showDelete: false
    signal editClicked()
    signal deleteClicked()

    readonly property string catchId: catchItem ? catchItem.id : ""
    readonly property bool _actions: showEdit || showDelete
    readonly property var _chips: {
        const chips = []
        if (!catchItem) return chips
        for (const value of [catchItem.method, catchItem.bait, catchItem.rig])
            if (value !== undefined && value !== null) chips.push(String(value))
        return chips
    }

    function openViewer() { CatchGallery.open(tile.catches, tile.index) }

    CatchListTileModel {
        id: tileModel
        catchItem: tile.catchItem
    }

    implicitWidth: 360
    implicitHeight: card.implicitHeight + 8

    // Inline so that it stays private to the row.
    component DetailChip: Rectangle {
        property alias text: chipLabel.text
        implicitWidth: chipLabel.implicitWidth + 16
        implicitHeight: chipLabel.implicitHeight + 4
        radius: 4
        color: Theme.secondaryContainer
        PlainLabel {
            id: chipLabel
            anchors.centerIn: parent
            textStyle: "labelSmall"
            color: Theme.onSecondaryContainer
        }
    }

    Rectangle {
        id: card
        objectName: "catch_tile_" + tile.catchId
        width: parent.width
        implicitHeight: row.implicitHeight + 24
        height: implicitHeight
        radius: 12
        color: cardArea.containsMouse ? Qt.tint(Theme.surfaceContainerLow, Theme.withAlpha(Theme.onSurface, 0.05))
                                      : Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant
        clip: true
        activeFocusOnTab: true
        Keys.onReturnPressed: tile.openViewer()
        Keys.onEnterPressed: tile.openViewer()
        Keys.onSpacePressed: tile.openViewer()

        MouseArea {
            id: cardArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.openViewer()
        }
        FocusRing {
            shapeRadius: 12
            inset: true
        }

        RowLayout {
            id: row
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12

            CatchThumbnail {
                objectName: "catch_thumb_" + tile.catchId
                Layout.alignment: Qt.AlignTop
                imagePath: tile.catchItem ? tile.catchItem.imagePath : ""
                size: 72
                borderRadius: 8
                photoCount: tile.catchItem ? tile.catchItem.photoCount : 0
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                PlainLabel {
                    objectName: "catch_title_" + tile.catchId
                    Layout.fillWidth: true
                    text: tile.catchItem ? tile.catchItem.title : ""
                    textStyle: "titleSmall"
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                PlainLabel {
                    objectName: "catch_species_" + tile.catchId
                    Layout.fillWidth: true
                    visible: tile.catchItem && tile.catchItem.species !== undefined
                    text: visible ? tile.catchItem.species : ""
                    color: Theme.primary
                    elide: Text.ElideRight
                }
                Flow {
                    objectName: "catch_measures_" + tile.catchId
                    Layout.fillWidth: true
                    spacing: 12
                    Row {
                        visible: tileModel.weightText !== ""
                        spacing: 4
                        Icon { name: "scale"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel {
                            objectName: "catch_weight_" + tile.catchId
                            text: tileModel.weightText
                            textStyle: "bodySmall"
                            color: Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Row {
                        visible: tileModel.lengthText !== ""
                        spacing: 4
                        Icon { name: "straighten"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel {
                            objectName: "catch_length_" + tile.catchId
                            text: tileModel.lengthText
                            textStyle: "bodySmall"
                            color: Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Flow {
                    objectName: "catch_chips_" + tile.catchId
                    visible: tile._chips.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    spacing: 6
                    Repeater {
                        model: tile._chips
                        DetailChip {
                            objectName: "catch_chip_" + tile.catchId + "_" + index
                            text: modelData
                        }
                    }
                }
            }

            Column {
                visible: tile._actions
                Layout.alignment: Qt.AlignTop
                spacing: 0
                IconButton {
                    objectName: "edit_catch_" + tile.catchId
                    visible: tile.showEdit
                    iconName: "edit"
                    iconSize: 20
                    implicitWidth: 36
                    implicitHeight: 36
                    ToolTip.visible: hovered
                    ToolTip.text: "Edit catch"
                    ToolTip.delay: 500
                    onClicked: tile.editClicked()
                }
                IconButton {
                    objectName: "delete_catch_" + tile.catchId
                    visible: tile.showDelete
                    iconName: "delete_outline"
                    iconSize: 20
                    implicitWidth: 36
                    implicitHeight: 36
                    ToolTip.visible: hovered
                    ToolTip.text: "Delete catch"
                    ToolTip.delay: 500
                    onClicked: tile.deleteClicked()
                }
            }

            Icon {
                objectName: "catch_trophy_" + tile.catchId
                visible: !tile._actions && tileModel.personalBest
                Layout.alignment: Qt.AlignTop
                name: "emoji_events"
                size: 20
                color: "#FFC107"
            }
        }
    }
}
