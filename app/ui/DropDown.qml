import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// The project's drop-down. While closed it steps through the entries under the wheel only when it
// has the keyboard focus; otherwise the wheel scrolls the page under it. The open list is drawn
// in the theme's colours, as tall as its entries up to `maxVisibleRows`, and scrolls under the
// wheel. A modal popup below another one eats every wheel event over the upper one, so while the
// list is open the bottom sheet it lies in is not modal; the list is modal instead, so a press
// beside it only closes it and never reaches the page under the sheet.
ComboBox {
    id: dropDown
    property int maxVisibleRows: 6
    readonly property real rowHeight: 40

    wheelEnabled: activeFocus
    // Enter opens the closed list as Space does; the open list keeps Enter for its entries, and an
    // editable box for its text.
    EnterPress.enabled: !popup.visible && !editable

    // The sheet (if any) around the drop-down; looked up on opening, as a sheet's content is
    // moved into it after it is made.
    property var _sheet: null
    function _findSheet() {
        for (let item = dropDown.parent; item; item = item.parent)
            if (item.ownerSheet !== undefined) return item.ownerSheet
        return null
    }
    // The list opens below the box, or above it where the window has no room below.
    property bool _above: false
    readonly property real _listHeight: Math.min(count, maxVisibleRows) * rowHeight + 8
    function _placeList() {
        const window = dropDown.Window.window
        const top = dropDown.mapToItem(null, 0, 0).y
        _above = window !== null && top + height + 2 + _listHeight > window.height - 8 && top - _listHeight - 2 >= 8
    }
    Connections {
        target: dropDown.popup
        function onAboutToShow() {
            dropDown._sheet = dropDown._findSheet()
            dropDown._placeList()
        }
    }
    Binding {
        target: dropDown._sheet
        property: "modal"
        value: false
        when: dropDown._sheet !== null && dropDown.popup.visible
    }

    // A press that opened the list (Enter on the row that holds the drop-down) ends with a
    // release here, which would otherwise close the list again at once.
    property bool _enterDown: false
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            _enterDown = !event.isAutoRepeat || _enterDown
        event.accepted = false
    }
    Keys.onReleased: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) {
            event.accepted = false
            return
        }
        // A release of a press made elsewhere, or one of a held key's repeats, picks nothing.
        event.accepted = !_enterDown || event.isAutoRepeat
        if (!event.isAutoRepeat) _enterDown = false
    }

    delegate: ItemDelegate {
        id: row
        required property var modelData
        required property int index
        readonly property bool current: dropDown.currentIndex === index

        objectName: dropDown.objectName + "_option_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        height: dropDown.rowHeight
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: dropDown.hoverEnabled
        focusPolicy: Qt.NoFocus
        highlighted: dropDown.highlightedIndex === index
        text: dropDown.textRole !== "" ? modelData[dropDown.textRole] : modelData

        contentItem: PlainLabel {
            text: row.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: row.current ? Theme.onSecondaryContainer : Theme.onSurface
            font.weight: row.current ? Font.DemiBold : Font.Normal
        }
        background: Rectangle {
            color: row.current ? Theme.secondaryContainer : "transparent"
            // The state layer: the entry under the pointer or the arrow keys.
            Rectangle {
                anchors.fill: parent
                color: Theme.onSurface
                opacity: row.pressed ? 0.12 : row.highlighted ? 0.08 : 0
            }
        }
        // The entry the arrow keys are on, when the keys brought the focus.
        FocusRing {
            control: row
            inset: true
            visible: row.highlighted && dropDown.visualFocus
        }
    }

    popup: T.Popup {
        objectName: dropDown.objectName + "_list"
        y: dropDown._above ? -height - 2 : dropDown.height + 2
        width: Math.max(dropDown.width, 160)
        height: dropDown._listHeight
        topPadding: 4
        bottomPadding: 4
        leftPadding: 0
        rightPadding: 0
        // Kept inside the window where it fits neither below nor above.
        topMargin: 8
        bottomMargin: 8
        leftMargin: 8
        rightMargin: 8
        modal: true
        dim: false
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

        background: Rectangle {
            radius: 4
            color: Theme.dark ? Theme.surfaceContainerHighest : Theme.surfaceContainer
            border.width: 1
            border.color: Theme.outlineVariant
        }
        contentItem: ListView {
            clip: true
            model: dropDown.delegateModel
            currentIndex: dropDown.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
