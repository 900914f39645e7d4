import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The point-of-interest sheet's "Custom Tag" dialog: Add with only blanks keeps it open; it closes
// with the trimmed text, or with none on Cancel.
ColumnLayout {
    id: dialog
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
        text: "Custom Tag"
        textStyle: "headlineSmall"
    }
    OutlinedTextField {
        id: input
        objectName: "poi_custom_tag_dialog_field"
        Layout.fillWidth: true
        surfaceColor: Theme.surfaceContainerHigh
        placeholderText: "e.g. Bait Shop, Dam Wall..."
        focus: true
        onAccepted: dialog.add()
        Component.onCompleted: forceActiveFocus()
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        KitButton {
            objectName: "poi_custom_tag_dialog_cancel"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.done(null)
        }
        KitButton {
            objectName: "poi_custom_tag_dialog_add"
            kind: "filled"
            text: "Add"
            onClicked: dialog.add()
        }
    }
}
