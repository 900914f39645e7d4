import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// The frame of every dialog: centred, modal, 280 to 560 wide. finish(value) closes it with that
// value; closing it any other way (tap outside, Escape) leaves answer undefined, which the window
// services report as none. A dialog that is not dismissable closes only through finish().
T.Dialog {
    id: dialog
    property var answer: undefined
    property bool dismissable: true

    function finish(value) {
        answer = value
        close()
    }

    // Made with the window's overlay host as parent, so the window's style reaches its controls.
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: dismissable ? (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside) : T.Popup.NoAutoClose

    width: Math.max(280, Math.min(560, implicitWidth, parent ? parent.width - 48 : 560))
    // The title wraps to the width the content and the buttons take.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding
                             + (header && header.visible ? implicitHeaderHeight + spacing : 0)
                             + (footer && footer.visible ? implicitFooterHeight + spacing : 0))
    padding: 24
    topPadding: title !== "" ? 0 : 24

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    header: PlainLabel {
        visible: dialog.title !== ""
        text: dialog.title
        textStyle: "headlineSmall"
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 16
    }

    T.Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, Theme.dark ? 0.6 : 0.32) }
    T.Overlay.modeless: Rectangle { color: "transparent" }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
