import QtQuick
import Tarnwick

// A question with two answers: confirm gives true, cancel false, dismissing it undefined.
// Its buttons are "<key>_cancel" and "<key>_confirm"; confirmKind is the confirm button's kind.
// Enter confirms, unless the cancel button has the focus.
KitDialog {
    id: dialog
    property string text: ""
    property string confirmLabel: "OK"
    property string cancelLabel: "Cancel"
    property string confirmKind: "filled"

    // The text holds the focus while no button has it, so Enter reaches a handler.
    contentItem: PlainLabel {
        objectName: dialog.objectName + "_text"
        text: dialog.text
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        focus: true
        Keys.onReturnPressed: dialog.finish(true)
        Keys.onEnterPressed: dialog.finish(true)
    }

    footer: Item {
        Keys.onReturnPressed: dialog.finish(!cancelButton.activeFocus)
        Keys.onEnterPressed: dialog.finish(!cancelButton.activeFocus)
        implicitHeight: buttons.implicitHeight + 24
        implicitWidth: buttons.implicitWidth + 48
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
            KitButton {
                id: cancelButton
                objectName: dialog.objectName + "_cancel"
                kind: "text"
                text: dialog.cancelLabel
                onClicked: dialog.finish(false)
            }
            KitButton {
                objectName: dialog.objectName + "_confirm"
                // "destructive": a red text button, for answers that delete.
                kind: dialog.confirmKind === "destructive" ? "text" : dialog.confirmKind
                destructive: dialog.confirmKind === "destructive"
                text: dialog.confirmLabel
                onClicked: dialog.finish(true)
            }
        }
    }
}
