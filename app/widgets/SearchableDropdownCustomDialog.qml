import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The dropdown's custom-value dialog: "Custom <label>", a field and Cancel / Add. Add with only
// blanks keeps it open; it closes with the trimmed text, or with none on Cancel.
ColumnLayout {
    id: dialog
    property string label: ""
    property string key: "custom_value_dialog"
    signal done(var value)

    function add() {
        const text = input.text.trim()
        if (text === "") return
        dialog.done(text)
    }

    spacing: 16
    implicitWidth: 320

    PlainLabel {
        Layout.fillWidth: true
        text: "Custom " + dialog.label
        textStyle: "headlineSmall"
        wrapMode: Text.Wrap
    }
    OutlinedTextField {
        id: input
        objectName: dialog.key + "_field"
        Layout.fillWidth: true
        surfaceColor: Theme.surfaceContainerHigh
        placeholderText: "Enter custom " + dialog.label.toLowerCase() + "…"
        focus: true
        onAccepted: dialog.add()
        Component.onCompleted: forceActiveFocus()
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        KitButton {
            objectName: dialog.key + "_cancel"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.done(null)
        }
        KitButton {
            objectName: dialog.key + "_add"
            kind: "filled"
            text: "Add"
            onClicked: dialog.add()
        }
    }
}
