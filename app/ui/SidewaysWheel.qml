import QtQuick

// Makes a sideways row (the Flickable or horizontal ListView it is declared in) follow the mouse
// wheel: the plain wheel, Shift+wheel and a touchpad's sideways swipe all move it sideways; a
// horizontal Flickable alone ignores the vertical wheel. A row that fits takes no wheel, so the
// page around it goes on scrolling.
WheelHandler {
    id: handler
    // Declared in a Flickable, a handler lands on the Flickable's content item.
    property Flickable flickable: parent instanceof Flickable ? parent
                                : parent && parent.parent instanceof Flickable ? parent.parent : null

    target: null
    enabled: flickable !== null && flickable.contentWidth + flickable.leftMargin + flickable.rightMargin > flickable.width
    onWheel: (event) => {
        const f = handler.flickable
        const pixels = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.pixelDelta.y
        const angle = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
        // One notch moves as far as it scrolls a list: the system's lines of 20 px.
        const step = pixels !== 0 ? pixels : angle / 120 * Qt.styleHints.wheelScrollLines * 20
        const first = f.originX - f.leftMargin
        const last = Math.max(first, f.originX + f.contentWidth + f.rightMargin - f.width)
        f.contentX = Math.max(first, Math.min(last, f.contentX - step))
    }
}
