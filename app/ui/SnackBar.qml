import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnwick

// The window's one snack bar: a message at the foot of the window with an optional action.
// It stays above sheets and dialogs, stands above an open bottom sheet, and takes no focus of its
// own: a click on its buttons leaves the keys where they were. The keys reach it on asking: its
// buttons are the Tab stops after the window's last control (before its first with Shift+Tab),
// and F6 in the overlay host (takeKeys()) jumps to them. Tab and the arrows move between its
// buttons, Tab past its ends goes on round the window's controls, Esc gives the keys back, and
// so does the bar going. show() replaces what it shows. Without a time-out it
// offers a close button; a long text (one that carries advice) stays at least as long as it takes
// to read. Child keys: "<key>_text", "<key>_action", "<key>_close".
T.Popup {
    id: bar
    property int snackId: -1
    property string text: ""
    property string actionLabel: ""
    property int durationMs: 4000 // -1: no time-out
    property real liftBy: 0
    readonly property bool timeoutRunning: timer.running
    // How long the bar stays this time: the asked time-out, or the reading time of a long text.
    readonly property int shownForMs: timer.interval
    readonly property bool offersUndo: visible && actionLabel === "Undo"
    readonly property bool hasButtons: visible && (actionButton.visible || closeButton.visible)
    readonly property bool holdsKeys: actionButton.activeFocus || closeButton.activeFocus
    // Where the keys were before the bar took them.
    property Item _returnTo: null
    property int _returnReason: Qt.OtherFocusReason

    signal actionTriggered(int snackId)
    signal dismissed(int snackId)

    // About one character each 60 ms, past what the default time-out already covers.
    function readingTimeMs(text) { return text.length * 60 }

    function show(id, text, durationMs, actionLabel, key) {
        const hadKeys = holdsKeys
        timer.stop()
        bar.snackId = id
        bar.text = text
        bar.durationMs = durationMs
        bar.actionLabel = actionLabel
        bar.objectName = key
        if (!bar.opened) open()
        if (durationMs >= 0) {
            const reading = readingTimeMs(text)
            timer.interval = Math.max(1, reading > WindowServices.snackBarDefaultMs ? Math.max(durationMs, reading) : durationMs)
            if (!hadKeys) timer.restart()
        }
        // A new bar without buttons cannot keep keys the old one held.
        if (hadKeys && !holdsKeys) giveKeysBack()
        else if (hadKeys && !actionButton.visible) closeButton.forceActiveFocus(Qt.TabFocusReason)
    }
    function dismiss() {
        timer.stop()
        if (!visible) return
        const id = snackId
        if (holdsKeys) giveKeysBack()
        close()
        dismissed(id)
    }
    // The action of the bar as its button would use it.
    function triggerAction() {
        if (!visible || actionLabel === "") return
        // The action first: dismissing drops it.
        const id = bar.snackId
        bar.actionTriggered(id)
        if (bar.snackId === id) bar.dismiss()
    }
    // Hands the keys to the bar's first button (its last with `fromEnd`, as Shift+Tab reaches
    // it); false when it has none to offer.
    function takeKeys(fromEnd) {
        if (!hasButtons) return false
        if (!holdsKeys) {
            const window = bar.parent ? bar.parent.Window.window : null
            const item = window ? window.activeFocusItem : null
            _returnTo = item
            _returnReason = item && item.focusReason !== undefined ? item.focusReason : Qt.OtherFocusReason
        }
        // The bar waits while the angler is on it.
        timer.stop()
        if (fromEnd === true) tabStops.last.forceActiveFocus(Qt.BacktabFocusReason)
        else tabStops.first.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    // Tab past the bar's ends: on to `target` (the window's first or last control), or back to
    // the page when there is none.
    function leaveByTab(target, forward) {
        _returnTo = null
        if (target && target.visible && target.enabled) {
            target.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            if (visible && durationMs >= 0) timer.restart()
        } else {
            giveKeysBack()
        }
    }
    // Back where the keys were, or to the page on top when that control is gone.
    function giveKeysBack() {
        const item = _returnTo
        _returnTo = null
        if (item && item.visible && item.enabled) {
            item.forceActiveFocus(_returnReason)
        } else {
            const pages = AppNavigator.host
            if (!(pages && typeof pages.focusPage === "function" && pages.focusPage(null, Qt.OtherFocusReason))) {
                actionButton.focus = false
                closeButton.focus = false
            }
        }
        if (visible && durationMs >= 0) timer.restart()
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

    SnackBarTabStops {
        id: tabStops
        item: bar.parent
        active: bar.hasButtons
        first: actionButton.visible ? actionButton : closeButton
        last: closeButton.visible ? closeButton : actionButton
        origin: bar._returnTo
        onEnterRequested: (forward) => bar.takeKeys(!forward)
        onLeaveRequested: (target, forward) => bar.leaveByTab(target, forward)
    }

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
            color: Theme.onInverseSurface
        }
        KitButton {
            id: actionButton
            objectName: bar.objectName + "_action"
            visible: bar.actionLabel !== ""
            kind: "text"
            text: bar.actionLabel
            contentColor: Theme.inversePrimary
            focusPolicy: Qt.TabFocus
            focusRing.ringColor: Theme.inversePrimary
            focusRing.haloColor: Theme.inverseSurface
            KeyNavigation.tab: closeButton.visible ? closeButton : actionButton
            KeyNavigation.backtab: closeButton.visible ? closeButton : actionButton
            KeyNavigation.right: closeButton.visible ? closeButton : null
            Keys.onEscapePressed: bar.giveKeysBack()
            onClicked: bar.triggerAction()
        }
        IconButton {
            id: closeButton
            objectName: bar.objectName + "_close"
            visible: bar.durationMs < 0
            iconName: "close"
            iconColor: Theme.onInverseSurface
            toolTip: "Dismiss"
            focusPolicy: Qt.TabFocus
            focusRing.ringColor: Theme.inversePrimary
            focusRing.haloColor: Theme.inverseSurface
            KeyNavigation.backtab: actionButton.visible ? actionButton : closeButton
            KeyNavigation.tab: actionButton.visible ? actionButton : closeButton
            KeyNavigation.left: actionButton.visible ? actionButton : null
            Keys.onEscapePressed: bar.giveKeysBack()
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
