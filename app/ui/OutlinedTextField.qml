import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A Material 3 outlined text field: a floating label in the outline, an error text below it, an
// optional suffix, a clear button and a show-password toggle. Child keys follow the field's own:
// "<key>_clear", "<key>_visibility", "<key>_error".
T.TextField {
    id: control

    property string label: ""
    property string errorText: ""
    property string suffix: ""
    property string leadingIconName: ""
    property bool clearable: false
    // Keeps the error line's room while there is no error, so a form does not jump when errors appear.
    property bool reserveErrorSpace: false
    // A password field: hidden while passwordHidden; the eye button flips it unless the owner keeps
    // the flag itself (autoTogglePassword false: handle passwordToggleClicked).
    property bool passwordToggle: false
    property bool passwordHidden: true
    property bool autoTogglePassword: true
    // The colour behind the field; the floating label cuts the outline with it.
    property color surfaceColor: Theme.surface

    signal cleared()
    signal passwordToggleClicked()

    readonly property bool hasError: errorText !== ""
    readonly property bool floated: activeFocus || text !== "" || preeditText !== ""
    // 56, or less for a dense field.
    property real fieldHeight: 56
    // One line's room, or as many lines as a long error wraps to.
    readonly property real _supportHeight: hasError ? Math.max(20, errorLabel.implicitHeight + 4)
                                         : reserveErrorSpace ? 20 : 0
    readonly property real _trailingWidth: (clearButton.visible ? 40 : 0) + (eyeButton.visible ? 40 : 0)

    onPasswordToggleClicked: if (autoTogglePassword) passwordHidden = !passwordHidden

    echoMode: passwordToggle && passwordHidden ? TextInput.Password : TextInput.Normal
    hoverEnabled: true
    selectByMouse: true
    implicitWidth: 280
    implicitHeight: fieldHeight + _supportHeight
    leftPadding: leadingIconName !== "" ? 52 : 16
    rightPadding: 16 + (_trailingWidth > 0 ? _trailingWidth - 4 : 0) + (suffixLabel.visible ? suffixLabel.implicitWidth + 4 : 0)
    topPadding: 16
    bottomPadding: 16 + _supportHeight
    verticalAlignment: TextInput.AlignVCenter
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
            id: outline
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

    Icon {
        visible: control.leadingIconName !== ""
        name: control.leadingIconName
        x: 12
        y: (control.fieldHeight - height) / 2
        color: Theme.onSurfaceVariant
    }

    // The label: inside the field while it is empty and unfocused, in the outline otherwise.
    PlainLabel {
        id: floatingLabel
        visible: control.label !== ""
        text: control.label
        x: control.floated ? 12 : control.leftPadding - 4
        y: control.floated ? -height / 2 : (control.fieldHeight - height) / 2
        leftPadding: 4
        rightPadding: 4
        font.pixelSize: control.floated ? Theme.bodySmall.pixelSize : Theme.bodyLarge.pixelSize
        color: !control.enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
             : control.hasError ? Theme.error
             : control.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        background: Rectangle { color: control.floated ? control.surfaceColor : "transparent" }
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }

    // The hint shows only once the label has moved out of the way.
    PlainLabel {
        visible: control.placeholderText !== "" && control.text === "" && control.preeditText === ""
                 && (control.floated || control.label === "")
        text: control.placeholderText
        x: control.leftPadding
        y: (control.fieldHeight - height) / 2
        width: control.width - control.leftPadding - control.rightPadding
        elide: Text.ElideRight
        font: control.font
        color: control.placeholderTextColor
    }

    PlainLabel {
        id: suffixLabel
        visible: control.suffix !== "" && control.floated
        text: control.suffix
        x: control.width - 16 - (control._trailingWidth > 0 ? control._trailingWidth - 4 : 0) - width
        y: (control.fieldHeight - height) / 2
        font: control.font
        color: Theme.onSurfaceVariant
    }

    Row {
        x: control.width - width - 4
        y: (control.fieldHeight - height) / 2
        IconButton {
            id: clearButton
            objectName: control.objectName + "_clear"
            visible: control.clearable && control.text !== "" && control.enabled && !control.readOnly
            iconName: "clear"
            toolTip: "Clear"
            focusPolicy: Qt.NoFocus
            onClicked: {
                control.clear()
                control.cleared()
            }
        }
        IconButton {
            id: eyeButton
            objectName: control.objectName + "_visibility"
            visible: control.passwordToggle
            // A crossed-out eye while hidden, an open eye while shown.
            iconName: control.passwordHidden ? "visibility_off" : "visibility"
            toolTip: control.passwordHidden ? "Show password" : "Hide password"
            // Tab reaches it after its field; a click leaves the keys in the field.
            focusPolicy: Qt.TabFocus
            onClicked: control.passwordToggleClicked()
        }
    }

    PlainLabel {
        id: errorLabel
        objectName: control.objectName + "_error"
        visible: control.hasError
        text: control.errorText
        x: 16
        y: control.fieldHeight + 4
        width: control.width - 32
        // Wrapped, not cut: the range a message gives is its point.
        wrapMode: Text.Wrap
        textStyle: "bodySmall"
        color: Theme.error
    }
}
