import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A modal bottom sheet at most 640 wide, centred along the bottom of its parent (the window's
// overlay host). Without initialFraction it takes its content's height, capped at 9/16 of the
// window unless scrollControlled (then up to the full height). With initialFraction its height is
// that fraction of the window, and dragging the handle ("<key>_handle") moves it between
// minFraction and maxFraction; dragged well below the minimum it closes. finish(value) closes it
// with a value; any other close leaves answer undefined (none).
T.Popup {
    id: sheet
    property var answer: undefined
    property bool dismissable: true
    property bool scrollControlled: false
    property real initialFraction: -1
    property real minFraction: 0.25
    property real maxFraction: 1.0
    property real fraction: initialFraction
    readonly property bool draggable: initialFraction > 0
    readonly property real maxSheetWidth: 640
    property Item content: null
    // Tells the window's overlay host that this popup stands at the foot of the window.
    readonly property bool bottomSheet: true

    // While a content-sized sheet is dragged down, and while it slides in and out.
    property real dragOffset: 0
    property real slide: 0

    readonly property real _hostWidth: parent ? parent.width : 0
    readonly property real _hostHeight: parent ? parent.height : 0
    readonly property real _handleHeight: 28

    // Whether the keys opened it: the control that had them showed its ring. A content that names
    // a `keyTarget` (a menu of entries) then hands the keys to it with its ring, as Tab would;
    // opened by the pointer, the content's own focus takes them without one.
    property bool openedByKeys: false
    onAboutToShow: {
        const opener = parent ? parent.Window.activeFocusItem : null
        openedByKeys = opener !== null && opener.visualFocus === true
    }
    onVisibleChanged: {
        if (visible && openedByKeys && content && content.keyTarget)
            content.keyTarget.forceActiveFocus(Qt.TabFocusReason)
    }

    function finish(value) {
        answer = value
        close()
    }
    function setContent(item) {
        content = item
        item.parent = body
        item.anchors.fill = body
    }

    modal: true
    // Kept when a drop-down inside lifts the modality while its list is open.
    dim: true
    focus: true
    closePolicy: dismissable ? (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside) : T.Popup.NoAutoClose
    padding: 0
    width: Math.min(_hostWidth, maxSheetWidth)
    x: (_hostWidth - width) / 2
    height: draggable
            ? _hostHeight * Math.max(0, Math.min(fraction, maxFraction))
            : Math.min(_handleHeight + body.implicitHeight, _hostHeight * (scrollControlled ? 1.0 : 9 / 16))
    y: _hostHeight - height + dragOffset + slide

    background: Item {
        clip: true
        Rectangle {
            // Round top corners only: the lower half of the rounding hangs below the sheet.
            width: parent.width
            height: parent.height + 28
            radius: 28
            // In dark mode the low container is hardly lighter than the page.
            color: Theme.dark ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
        }
    }

    contentItem: Item {
        // How a drop-down inside finds its sheet.
        readonly property var ownerSheet: sheet
        Item {
            id: handleArea
            objectName: sheet.objectName + "_handle"
            width: parent.width
            height: sheet._handleHeight
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 4
                radius: 2
                color: Theme.withAlpha(Theme.onSurfaceVariant, 0.4)
            }
            MouseArea {
                id: dragArea
                anchors.fill: parent
                cursorShape: Qt.SizeVerCursor
                property real startY: 0
                property real startFraction: 0
                onPressed: (mouse) => {
                    startY = mapToItem(null, mouse.x, mouse.y).y
                    startFraction = sheet.fraction
                }
                onPositionChanged: (mouse) => {
                    const delta = mapToItem(null, mouse.x, mouse.y).y - startY
                    if (sheet.draggable && sheet._hostHeight > 0)
                        sheet.fraction = Math.min(sheet.maxFraction, Math.max(0, startFraction - delta / sheet._hostHeight))
                    else if (sheet.dismissable)
                        sheet.dragOffset = Math.max(0, delta)
                }
                onReleased: sheet._settle()
                onCanceled: sheet._settle()
            }
        }
        Item {
            id: body
            anchors.top: handleArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            implicitHeight: sheet.content ? sheet.content.implicitHeight : 0
            clip: true
        }
    }

    function _settle() {
        if (draggable) {
            if (dismissable && fraction < minFraction - 0.1) close()
            else fraction = Math.max(fraction, minFraction)
        } else {
            if (dismissable && dragOffset > height * 0.3) close()
            else dragOffset = 0
        }
    }

    T.Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, Theme.dark ? 0.6 : 0.32) }
    // While a list inside lifts the modality, the same scrim still takes every press beside the
    // sheet (which closes it, as when modal) so none reaches the page below.
    T.Overlay.modeless: Rectangle {
        color: Theme.withAlpha(Theme.scrim, Theme.dark ? 0.6 : 0.32)
        MouseArea { anchors.fill: parent }
    }

    enter: Transition {
        NumberAnimation { property: "slide"; from: sheet.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "slide"; from: 0; to: sheet.height; duration: 200; easing.type: Easing.InCubic }
    }
}
