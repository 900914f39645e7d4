import QtQuick
import QtQuick.Controls
import Tarnwick

// The window's page stack, and the page host of AppNavigator. The page on top takes the keyboard
// focus whenever it becomes the top, by a push or by a pop that uncovers it, however the push was
// asked for: a click gives the focus to the control clicked, and a page pushed above it would
// otherwise take no keys (no Esc, no arrows) until a Tab.
StackView {
    id: stack
    focus: true

    function pushPage(page, properties) { return stack.push(page, properties || {}) !== null }
    function popPage() { return stack.depth > 1 ? stack.pop() !== null : false }

    // The overlay host calls this when its last sheet or dialog closed: the focus goes back to
    // the control that had it, while that control is still shown on the top page, else to the
    // top page itself.
    function focusPage(previous, reason) {
        const page = stack.currentItem
        if (!page) return false
        if (previous && previous.visible && previous.enabled && stack._lies(previous, page))
            previous.forceActiveFocus(reason)
        else
            page.forceActiveFocus()
        return true
    }
    function _lies(item, page) {
        for (let p = item; p; p = p.parent)
            if (p === page) return true
        return false
    }

    // The control that had the keys when a page was covered, and how it got them: a page
    // uncovered by a pop gives them back the same way, so a card reached by the keys (then
    // opened, then closed by Esc) shows its ring again. One entry per covered page.
    property var _covered: []
    property Item _top: null
    property int _topDepth: 0
    // The last control of the top page that had the keys, and how it got them (read as it gets
    // them: a control's reason changes again when it loses them).
    property Item _held: null
    property int _heldReason: Qt.OtherFocusReason

    function _named(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible) continue
            const hit = _named(child, name)
            if (hit) return hit
        }
        return null
    }
    function _inside(item, page) { return item !== null && page !== null && stack._lies(item, page) }

    Connections {
        target: stack.Window.window
        function onActiveFocusItemChanged() {
            // The window outlives the stack by a moment while it is torn down.
            if (!stack) return
            const item = stack.Window.activeFocusItem
            if (!stack._inside(item, stack._top)) return
            stack._held = item
            stack._heldReason = item.focusReason !== undefined ? item.focusReason : Qt.OtherFocusReason
        }
    }
    // A control may learn its reason only after the window's focus item changed.
    Connections {
        target: stack._held
        ignoreUnknownSignals: true
        function onFocusReasonChanged() {
            if (stack._held && stack._held.activeFocus) stack._heldReason = stack._held.focusReason
        }
    }

    // The uncovered page's focus scope may already have handed the control the keys, for no
    // reason it tells; taken and given again, the control learns how it had them.
    function _giveBack(item, reason) {
        if (item.activeFocus && item.focusReason !== undefined && item.focusReason !== reason) item.focus = false
        item.forceActiveFocus(reason)
    }

    onCurrentItemChanged: {
        const previous = _top
        if (previous && depth > _topDepth && _inside(_held, previous))
            _covered = _covered.concat([{ page: previous, item: _held, name: _held.objectName, reason: _heldReason }])
        _held = null
        _top = currentItem
        _topDepth = depth
        if (!currentItem) {
            _covered = []
            return
        }
        const entry = _covered.find(e => e.page === currentItem)
        // Pages no longer on the stack are forgotten with the one uncovered now.
        _covered = _covered.filter(e => e.page !== currentItem && stack.find(p => p === e.page) !== null)
        // A control made again while its page was covered (a card redrawn after an edit) is found
        // by its key.
        const item = entry && entry.item && _inside(entry.item, currentItem) ? entry.item
                   : entry && entry.name ? stack._named(currentItem, entry.name) : null
        if (item && item.visible && item.enabled)
            stack._giveBack(item, entry.reason)
        else
            currentItem.forceActiveFocus()
    }
}
