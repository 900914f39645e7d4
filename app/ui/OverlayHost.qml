import QtQuick
import Tarnwick

// The window's host of dialogs, bottom sheets and the snack bar: it serves the requests of
// WindowServices (from C++ view-models and from QML) for as long as it exists. One per window,
// filling it; WindowRoot holds it.
Item {
    id: host
    property alias snackBar: snack
    // Lifts the snack bar above a bottom navigation bar.
    property real snackBarBottomMargin: 0
    readonly property var openPopups: _open

    property var _open: []
    // The upper edge of the open bottom sheets (the host's height while none is open): the snack
    // bar stands above it, so it never covers a sheet's buttons.
    readonly property real _sheetTop: {
        let top = host.height
        for (const popup of _open)
            if (popup.bottomSheet === true && popup.visible) top = Math.min(top, popup.y)
        return top
    }

    Component.onCompleted: WindowServices.attachHost(host)
    Component.onDestruction: WindowServices.detachHost(host)

    Connections {
        target: WindowServices
        function onSnackBarRequested(id, text, durationMs, actionLabel, key) {
            snack.show(id, text, durationMs, actionLabel, key)
        }
        function onSnackBarHideRequested() {
            snack.dismiss()
        }
        function onDialogRequested(id, component, properties, options) {
            if (!component) {
                const dialog = confirmDialog.createObject(host, Object.assign({
                    objectName: options.key,
                    dismissable: options.dismissable
                }, properties))
                host._track(id, dialog)
                return
            }
            const frame = dialogFrame.createObject(host, {
                objectName: options.key,
                dismissable: options.dismissable
            })
            if (!host._fill(id, frame, component, properties))
                return
            frame._content.anchors.fill = frame.contentItem
            host._track(id, frame)
        }
        function onSheetRequested(id, component, properties, options) {
            const sheet = sheetFrame.createObject(host, {
                objectName: options.key,
                dismissable: options.dismissable,
                scrollControlled: options.scrollControlled,
                initialFraction: options.initialFraction !== undefined ? options.initialFraction : -1,
                minFraction: options.minFraction,
                maxFraction: options.maxFraction
            })
            if (!host._fill(id, sheet, component, properties))
                return
            sheet.setContent(sheet._content)
            host._track(id, sheet)
        }
    }

    // Makes the content; it closes its popup by emitting done(value).
    function _fill(id, popup, component, properties) {
        const c = (typeof component.createObject === "function") ? component : Qt.createComponent(String(component))
        if (c.status !== Component.Ready) {
            console.warn("Overlay content failed to load:", c.errorString())
            popup.destroy()
            WindowServices.finish(id, undefined)
            return false
        }
        // Made inside the popup's own item (the popup itself is no item, so it cannot be the
        // parent); it goes when the popup closes.
        const content = c.createObject(popup.contentItem, properties)
        if (!content) {
            console.warn("Overlay content could not be made:", c.errorString())
            popup.destroy()
            WindowServices.finish(id, undefined)
            return false
        }
        if (content.done !== undefined)
            content.done.connect(function(value) { popup.finish(value) })
        popup._content = content
        return true
    }

    function _track(id, popup) {
        // Where the keys were before it opened: they go back there when it closes.
        const before = host.Window.activeFocusItem
        const reason = before && before.focusReason !== undefined ? before.focusReason : Qt.OtherFocusReason
        host._open = host._open.concat([popup])
        popup.closed.connect(function() {
            if (host) host._open = host._open.filter(function(p) { return p !== popup })
            WindowServices.finish(id, popup.answer)
            if (host) host._restoreFocus(before, reason)
            // The content lies inside the popup's item and goes with it. A popup closed because
            // its window is being torn down is already on its way out.
            if (typeof popup.destroy === "function") popup.destroy()
        })
        popup.open()
    }

    // The popup left the window's content item with the focus, where no page hears a key. With
    // another popup still open, that one keeps it; else the page under it (through the page stack
    // registered with AppNavigator) or the control that had the focus takes it back.
    function _restoreFocus(before, reason) {
        if (host._open.length > 0) return
        const pages = AppNavigator.host
        if (pages && typeof pages.focusPage === "function" && pages.focusPage(before, reason)) return
        if (before && before.visible) before.forceActiveFocus(reason)
    }

    // The snack bar's keys, wherever the focus is: Ctrl+Z (the desktop's Undo) uses an Undo it
    // offers, F6 moves the keys onto its buttons. A text field keeps its own Ctrl+Z.
    Shortcut {
        sequences: [StandardKey.Undo]
        enabled: snack.offersUndo
        onActivated: snack.triggerAction()
    }
    Shortcut {
        sequence: "F6"
        enabled: snack.hasButtons
        onActivated: snack.takeKeys()
    }

    SnackBar {
        id: snack
        parent: host
        liftBy: Math.max(host.snackBarBottomMargin, host.height - host._sheetTop)
        onActionTriggered: (id) => WindowServices.triggerSnackBarAction(id)
        onDismissed: (id) => WindowServices.snackBarClosed(id)
    }

    Component {
        id: confirmDialog
        ConfirmDialog {}
    }
    Component {
        id: dialogFrame
        KitDialog {
            id: frame
            property var _content: null
            // The slot the content fills; its size is the content's.
            contentItem: Item {
                implicitWidth: frame._content ? frame._content.implicitWidth : 0
                implicitHeight: frame._content ? frame._content.implicitHeight : 0
            }
        }
    }
    Component {
        id: sheetFrame
        BottomSheet {
            property var _content: null
        }
    }
}
