import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The multi-line sibling of OutlinedTextField (notes): starts at one line and grows with its text;
// same floating label and error text ("<key>_error").
T.TextArea {
    id: control

    property string label: ""
    property string errorText: ""
    property color surfaceColor: Theme.surface

    readonly property bool hasError: errorText !== ""
    readonly property bool floated: activeFocus || text !== "" || preeditText !== ""
    readonly property real _supportHeight: hasError ? Math.max(20, errorLabel.implicitHeight + 4) : 0
    readonly property real fieldHeight: Math.max(56, contentHeight + 32)

    hoverEnabled: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    implicitWidth: 280
    implicitHeight: fieldHeight + _supportHeight
    leftPadding: 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16 + _supportHeight
    color: enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, 0.38)
    selectionColor: Theme.withAlpha(Theme.primary, 0.4)
    selectedTextColor: Theme.onSurface
    placeholderTextColor: Theme.onSurfaceVariant
    font.pixelSize: Theme.bodyLarge.pixelSize
    font.weight: Theme.bodyLarge.weight

    background: Item {
        implicitWidth: 280
        implicitHeight: control.fieldHeight
        Rectangle {
            width: parent.width
            height: control.fieldHeight
            radius: 4
            color: "transparent"
            border.width: control.activeFocus ? 2 : 1
            border.color: !control.enabled ? Theme.withAlpha(Theme.onSurface, 0.12)
                        : control.hasError ? Theme.error
                        : control.activeFocus ? Theme.primary
                        : control.hovered ? Theme.onSurface : Theme.outline
        }
    }

    PlainLabel {
        visible: control.label !== ""
        text: control.label
        x: 12
        y: control.floated ? -height / 2 : (56 - height) / 2
        leftPadding: 4
        rightPadding: 4
        font.pixelSize: control.floated ? Theme.bodySmall.pixelSize : Theme.bodyLarge.pixelSize
        color: !control.enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
             : control.hasError ? Theme.error
             : control.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        background: Rectangle { color: control.floated ? control.surfaceColor : "transparent" }
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }

    PlainLabel {
        id: errorLabel
        objectName: control.objectName + "_error"
        visible: control.hasError
        text: control.errorText
        x: 16
        y: control.fieldHeight + 4
        width: control.width - 32
        wrapMode: Text.Wrap
        textStyle: "bodySmall"
        color: Theme.error
    }
}
