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

    onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
}
