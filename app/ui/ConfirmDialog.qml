import QtQuick
import Tarnwick

// A question with two answers: confirm gives true, cancel false, dismissing it undefined.
// Its buttons are "<key>_cancel" and "<key>_confirm"; confirmKind is the confirm button's kind.
// Enter confirms, unless the cancel button has the focus. A dialog whose answer deletes
// (confirmKind "destructive") opens with the focus on Cancel and takes no default answer: Enter
// presses only the focused button. A held key's repeats (the press that opened the dialog, held
// on) answer nothing.
KitDialog {
    id: dialog
    property string text: ""
    property string confirmLabel: "OK"
    property string cancelLabel: "Cancel"
    property string confirmKind: "filled"
    readonly property bool destructive: confirmKind === "destructive"

    function _enter(event) {
        if (!event.isAutoRepeat && !dialog.destructive) dialog.finish(!cancelButton.activeFocus)
    }

    // Given once the dialog stands, as by Tab, so its ring shows where Enter goes. Until then
    // nothing in the dialog holds the keys, so no press can answer it.
    onOpened: if (destructive) cancelButton.forceActiveFocus(Qt.TabFocusReason)

    // The text holds the focus while no button has it, so Enter reaches a handler.
    contentItem: PlainLabel {
        objectName: dialog.objectName + "_text"
        text: dialog.text
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        focus: !dialog.destructive
        Keys.onReturnPressed: (event) => dialog._enter(event)
        Keys.onEnterPressed: (event) => dialog._enter(event)
    }

    // A focused button takes Enter itself, as Space.
    footer: Item {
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
                kind: dialog.destructive ? "text" : dialog.confirmKind
                destructive: dialog.destructive
                text: dialog.confirmLabel
                onClicked: dialog.finish(true)
            }
        }
    }
}
