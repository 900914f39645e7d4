import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// A text field with a list of options filtered by what is typed, ending with "Other (custom)…",
// which asks for a free value in a dialog. It reports only a choice, an added value or a clear;
// typing alone reports nothing, and a parent that passes the same value again keeps the typed text.
//
// API:
//   label: string               the field's label (also in the custom-value dialog)
//   options: list<string>       offered first
//   extraOptions: list<string>  offered after them (values used before)
//   value: var                  the owner's current value: text, or null for none
//   signal chosen(var value)    a chosen or added text, or null when cleared
//   surfaceColor: color         the colour behind the field (its label cuts the outline with it)
// Keys follow the field's objectName: "<key>_list", "<key>_option_<n>", "<key>_clear",
// "<key>_custom" (the custom entry), and the dialog "<key>_dialog". The rows live in the window's
// overlay: reach them through `optionList.itemAtIndex(n)`.
OutlinedTextField {
    id: field

    property var options: []
    property var extraOptions: []
    property var value: null
    signal chosen(var value)

    readonly property alias model: dropdownModel
    readonly property bool listOpen: popup.opened
    readonly property alias optionList: optionList

    function choose(option) {
        popup.close()
        if (option === dropdownModel.customEntry) {
            showCustomDialog()
            return
        }
        dropdownModel.text = option
        field.chosen(option)
    }
    function showCustomDialog() {
        const key = field.objectName !== "" ? field.objectName + "_dialog" : "custom_value_dialog"
        const self = field
        WindowServices.showDialog("qrc:/Tarnwick/widgets/SearchableDropdownCustomDialog.qml",
                                  { label: field.label, key: key }, { key: key }).then(function(added) {
            if (added === undefined || added === null || !self) return
            self.model.text = added
            self.chosen(added)
        })
    }

    // Inside a bottom sheet the list lifts the sheet's modality while it is open, as DropDown
    // does: a modal sheet below the list would eat every wheel event over it. The sheet's scrim
    // still keeps presses beside the sheet from the page below, and the field and its clear
    // button stay pressable while the list is open.
    property var _sheet: null
    function _findSheet() {
        for (let item = field.parent; item; item = item.parent)
            if (item.ownerSheet !== undefined) return item.ownerSheet
        return null
    }
    Binding {
        target: field._sheet
        property: "modal"
        value: false
        when: field._sheet !== null && popup.visible
    }

    SearchableDropdownModel {
        id: dropdownModel
        options: field.options
        extraOptions: field.extraOptions
        value: field.value
    }

    text: dropdownModel.text
    // Typed text is kept as typed: a desktop keyboard's shift key does the capitals.
    onTextEdited: {
        dropdownModel.text = text
        if (!popup.opened && activeFocus) popup.open()
    }
    rightPadding: 48
    onActiveFocusChanged: {
        if (activeFocus) popup.open()
        else popup.close()
    }
    Keys.onDownPressed: {
        if (!popup.opened) popup.open()
        optionList.currentIndex = Math.min(optionList.count - 1, optionList.currentIndex + 1)
    }
    Keys.onUpPressed: optionList.currentIndex = Math.max(0, optionList.currentIndex - 1)
    Keys.onEscapePressed: (event) => {
        if (popup.opened) popup.close()
        else event.accepted = false
    }
    onAccepted: {
        if (popup.opened && optionList.currentIndex >= 0)
            field.choose(dropdownModel.shownOptions[optionList.currentIndex])
    }

    // The clear button while the owner holds a value, else a plain drop-down arrow.
    IconButton {
        objectName: field.objectName + "_clear"
        visible: dropdownModel.clearable
        x: field.width - width - 8
        y: (field.fieldHeight - height) / 2
        implicitWidth: 32
        implicitHeight: 32
        padding: 7
        iconName: "clear"
        iconSize: 18
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.text: "Clear"
        ToolTip.delay: 500
        onClicked: {
            dropdownModel.text = ""
            field.chosen(null)
        }
    }
    Icon {
        visible: !dropdownModel.clearable
        x: field.width - width - 12
        y: (field.fieldHeight - height) / 2
        name: "arrow_drop_down"
        color: Theme.onSurfaceVariant
    }

    T.Popup {
        id: popup
        objectName: field.objectName + "_list"
        // Below the field, or above it where the window has no room below.
        property bool above: false
        y: above ? -height - 2 : field.fieldHeight + 2
        width: field.width
        height: Math.min(240, optionList.contentHeight + 8)
        padding: 4
        focus: false
        closePolicy: T.Popup.CloseOnPressOutsideParent
        onAboutToShow: {
            field._sheet = field._findSheet()
            const top = field.mapToItem(null, 0, 0).y
            const room = field.Window.window ? field.Window.window.height : Infinity
            const h = Math.min(240, optionList.contentHeight + 8)
            above = top + field.fieldHeight + 2 + h > room - 8 && top - h - 2 >= 8
        }
        onOpened: optionList.currentIndex = -1
        background: Rectangle {
            radius: 4
            color: Theme.dark ? Theme.surfaceContainerHighest : Theme.surfaceContainer
            border.width: 1
            border.color: Theme.outlineVariant
        }
        contentItem: ListView {
            id: optionList
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dropdownModel.shownOptions
            currentIndex: -1
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property string modelData
                required property int index
                readonly property bool custom: modelData === dropdownModel.customEntry
                readonly property bool selected: !custom && field.value !== null && field.value !== undefined
                                                 && modelData === String(field.value)
                objectName: custom ? field.objectName + "_custom" : field.objectName + "_option_" + index
                width: optionList.width
                height: 40
                focusPolicy: Qt.NoFocus
                // The row the arrow keys are on; the one under the pointer is only shaded.
                highlighted: ListView.isCurrentItem
                text: custom ? "Other (custom)…" : modelData
                background: Rectangle {
                    color: Theme.withAlpha(Theme.onSurface, row.pressed ? 0.12 : row.highlighted ? 0.10 : row.hovered ? 0.06 : 0)
                }
                FocusRing {
                    inset: true
                    visible: row.highlighted
                }
                contentItem: Row {
                    spacing: 8
                    Icon {
                        visible: row.custom
                        name: "add"
                        size: 20
                        color: "#673AB7"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainLabel {
                        text: row.text
                        font.bold: row.selected
                        color: row.selected ? Theme.primary : Theme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: field.choose(modelData)
            }
        }
    }
}
