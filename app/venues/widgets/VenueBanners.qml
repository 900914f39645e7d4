import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The two banners between the count line and the grid: downloaded venues with a newer catalogue
// version (with Update All), and catalogue venues near catches plus places to add in the portal.
ColumnLayout {
    id: banners
    required property var model
    property bool suggestionsDismissed: false
    signal dismissSuggestions()
    spacing: 0

    Rectangle {
        objectName: "updates_banner"
        visible: banners.model.showUpdates
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: updatesRow.implicitHeight + 24
        radius: 12
        color: Theme.primaryContainer
        RowLayout {
            id: updatesRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Icon { name: "update"; size: 20; color: Theme.onPrimaryContainer }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "updates_title"
                    Layout.fillWidth: true
                    text: banners.model.updatesTitle
                    font.weight: 600
                    color: Theme.onPrimaryContainer
                }
                PlainLabel {
                    objectName: "updates_names"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: banners.model.updatesNames
                    textStyle: "bodySmall"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onPrimaryContainer
                }
            }
            BusyIndicator {
                objectName: "updates_progress"
                visible: banners.model.updating
                running: visible
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            KitButton {
                objectName: "updates_update_all"
                visible: !banners.model.updating
                kind: "text"
                text: "Update All"
                onClicked: banners.model.updateAll()
            }
            IconButton {
                objectName: "updates_dismiss"
                visible: !banners.model.updating
                iconName: "close"
                iconSize: 18
                ToolTip.visible: hovered
                ToolTip.text: "Dismiss"
                onClicked: banners.model.dismissUpdates()
            }
        }
    }

    // While the suggestions load it shows nothing; but where unmatched places already promise it
    // (it then shows at least their cards) it keeps its place, empty, so the grid below stays
    // where it is under the pointer when the cards arrive.
    ColumnLayout {
        objectName: "suggestion_banner"
        readonly property bool shown: banners.model.showSuggestions
        visible: !banners.suggestionsDismissed && (shown || banners.model.detectPlaces.length > 0)
        opacity: shown ? 1 : 0
        enabled: shown
        Layout.fillWidth: true
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 6
            Icon { name: "lightbulb_outline"; size: 18; color: Theme.onSurfaceVariant }
            PlainLabel { Layout.fillWidth: true; text: "Venues near your catches"; textStyle: "titleSmall" }
            IconButton {
                objectName: "suggestions_dismiss"
                iconName: "close"
                iconSize: 18
                ToolTip.visible: hovered
                ToolTip.text: "Dismiss suggestions"
                onClicked: banners.dismissSuggestions()
            }
        }
        ListView {
            objectName: "suggestions_list"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            orientation: ListView.Horizontal
            leftMargin: 12
            rightMargin: 12
            clip: true
            model: banners.model.suggestions.length + banners.model.detectPlaces.length
            SidewaysWheel {}
            delegate: Item {
                id: slot
                required property int index
                readonly property bool isSuggestion: index < banners.model.suggestions.length
                readonly property var entry: isSuggestion ? banners.model.suggestions[index]
                                                          : banners.model.detectPlaces[index - banners.model.suggestions.length]
                width: 208
                height: 80
                AbstractButton {
                    objectName: slot.isSuggestion ? "suggestion_card_" + slot.entry.id : "detect_card_" + (slot.index - banners.model.suggestions.length)
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    onClicked: slot.isSuggestion ? banners.model.openSuggestion(slot.index)
                                                 : banners.model.openDetectPlace(slot.index - banners.model.suggestions.length)
                    background: Rectangle {
                        radius: 12
                        color: slot.isSuggestion ? Theme.surfaceContainerLow : Theme.secondaryContainer
                        border.width: parent.activeFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                    contentItem: Column {
                        padding: 10
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Row {
                            spacing: 6
                            Icon {
                                name: slot.isSuggestion ? slot.entry.typeIcon : "open_in_new"
                                size: 16
                                color: slot.isSuggestion ? slot.entry.typeColor : Theme.onSecondaryContainer
                            }
                            PlainLabel {
                                width: 160
                                text: slot.isSuggestion ? slot.entry.name : "Add in portal"
                                font.weight: 600
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        PlainLabel {
                            width: 180
                            text: slot.isSuggestion ? slot.entry.subtitle : slot.entry.text
                            textStyle: "bodySmall"
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
        Item { Layout.preferredHeight: 4 }
    }
}
