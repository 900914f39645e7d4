import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The sheet in which the angler picks the tags of a new point of interest: four built-in types and
// the custom tags as toggle chips, a chip that adds a tag through a dialog, and the button that
// hands on the primary type and the tags in the order they were selected. It stores nothing and
// does not close itself: the caller closes the sheet and stores new custom tags.
//
// API:
//   customPoiTags: list<string>   the angler's own tags (SettingsState::customPoiTags)
//   signal confirmed(string type, var tags, var label)   label is always null
//   signal done(var value)        emitted with {type, tags, label} on confirming, so the sheet can
//                                 also be opened with WindowServices.showSheet and answer that map
// Keys: "poi_chip_<key>" per chip, "poi_custom_tag", "poi_place_pin", "poi_custom_tag_dialog".
Item {
    id: selector
    property var customPoiTags: []
    property alias model: selectorModel
    signal confirmed(string type, var tags, var label)
    signal done(var value)

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 32

    function confirm() {
        if (!selectorModel.canConfirm) return
        const answer = selectorModel.confirm()
        selector.confirmed(answer.type, answer.tags, null)
        selector.done(answer)
    }
    function showCustomTagDialog() {
        const model = selectorModel
        WindowServices.showDialog("qrc:/Tarnwick/widgets/PoiCustomTagDialog.qml", {}, { key: "poi_custom_tag_dialog" })
            .then(function(tag) { if (tag !== undefined && tag !== null && model) model.addCustomTag(tag) })
    }

    PoiTypeSelectorModel {
        id: selectorModel
        customPoiTags: selector.customPoiTags
    }

    ColumnLayout {
        id: column
        x: 16
        y: 8
        width: selector.width - 32
        spacing: 0

        PlainLabel {
            Layout.fillWidth: true
            text: "Select Pin Tags"
            textStyle: "titleLarge"
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            Repeater {
                model: selectorModel
                FilterChip {
                    required property string key
                    required property string chipLabel
                    required property string chipIcon
                    required property color chipColor
                    required property bool selected
                    objectName: "poi_chip_" + key
                    text: chipLabel
                    iconName: chipIcon
                    iconColor: chipColor
                    checked: selected
                    // The chip follows the selection, not its own toggling.
                    onClicked: {
                        selectorModel.toggle(key)
                        checked = Qt.binding(function() { return selected })
                    }
                }
            }
        }
        KitChip {
            objectName: "poi_custom_tag"
            Layout.topMargin: 8
            text: "Custom Tag..."
            iconName: "add"
            onClicked: selector.showCustomTagDialog()
        }
        KitButton {
            objectName: "poi_place_pin"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: selectorModel.buttonText
            enabled: selectorModel.canConfirm
            onClicked: selector.confirm()
        }
    }
}
