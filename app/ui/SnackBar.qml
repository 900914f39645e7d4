import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnwick

// The window's one snack bar: a short message at the foot of the window with an optional action.
// It stays above sheets and dialogs, stands above an open bottom sheet, and takes no focus. show() replaces what it shows. Without a
// time-out it offers a close button. Child keys: "<key>_text", "<key>_action", "<key>_close".
T.Popup {
    id: bar
    property int snackId: -1
    property string text: ""
    property string actionLabel: ""
    property int durationMs: 4000 // -1: no time-out
    property real liftBy: 0
    readonly property bool timeoutRunning: timer.running

    signal actionTriggered(int snackId)
    signal dismissed(int snackId)

    function show(id, text, durationMs, actionLabel, key) {
        timer.stop()
        bar.snackId = id
        bar.text = text
        bar.durationMs = durationMs
        bar.actionLabel = actionLabel
        bar.objectName = key
        if (!bar.opened) open()
        if (durationMs >= 0) {
            timer.interval = Math.max(1, durationMs)
            timer.restart()
        }
    }
    function dismiss() {
        timer.stop()
        if (!visible) return
        const id = snackId
        close()
        dismissed(id)
    }

    modal: false
    dim: false
    focus: false
    z: 1000
    closePolicy: T.Popup.NoAutoClose
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    width: Math.min(parent ? parent.width - 24 : 0, 600)
    x: parent ? (parent.width - width) / 2 : 0
    // Lifted out of the way of what stands at the foot, but never above the window's top.
    y: parent ? Math.max(12, parent.height - height - 12 - liftBy) : 0
    leftPadding: 16
    rightPadding: actionButton.visible || closeButton.visible ? 8 : 16
    topPadding: 4
    bottomPadding: 4

    Timer {
        id: timer
        repeat: false
        onTriggered: bar.dismiss()
    }

    background: Rectangle {
        implicitHeight: 48
        radius: 4
        color: Theme.inverseSurface
    }

    contentItem: RowLayout {
        spacing: 4
        PlainLabel {
            objectName: bar.objectName + "_text"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            text: bar.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.onInverseSurface
        }
        KitButton {
            id: actionButton
            objectName: bar.objectName + "_action"
            visible: bar.actionLabel !== ""
            kind: "text"
            text: bar.actionLabel
            contentColor: Theme.inversePrimary
            onClicked: {
                // The action first: dismissing drops it.
                const id = bar.snackId
                bar.actionTriggered(id)
                if (bar.snackId === id) bar.dismiss()
            }
        }
        IconButton {
            id: closeButton
            objectName: bar.objectName + "_close"
            visible: bar.durationMs < 0
            iconName: "close"
            iconColor: Theme.onInverseSurface
            onClicked: bar.dismiss()
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }
}
