import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarnwick

// A labelled menu of texts with an "all" entry first (no value). The field shows the chosen entry;
// pressing it selects that text, and typing narrows the list to the entries containing what is
// typed (any case). Enter picks the highlighted entry, Esc or leaving the field puts the chosen
// entry's text back. The list opens on a click, on Enter, Space or Alt+Down (or Down), and on
// typing; never on focus alone, so Tab passes over the field. Keys follow the field's objectName: "<key>_list" (the list's popup) and
// "<key>_option_<n>" (the n-th entry shown); the rows live in the window's overlay: reach them
// through `optionList.itemAtIndex(n)`.
OutlinedTextField {
    id: menu

    property var entries: []
    property string allLabel: ""
    // The chosen text, or undefined/null for the "all" entry.
    property var current: undefined
    signal picked(var value)

    readonly property bool listOpen: popup.opened
    readonly property alias optionList: optionList
    readonly property var shownEntries: _shown

    readonly property var _all: [{ text: allLabel, value: undefined }].concat(entries.map(e => ({ text: String(e), value: e })))
    readonly property bool _hasCurrent: current !== undefined && current !== null && entries.indexOf(current) >= 0
    readonly property string currentLabel: _hasCurrent ? String(current) : allLabel
    // What the angler typed since the list opened; null while nothing was typed (all entries show).
    property var _typed: null
    readonly property var _shown: {
        if (_typed === null || _typed === "")
            return _all
        const needle = _typed.toLocaleLowerCase()
        return _all.filter(e => e.text.toLocaleLowerCase().indexOf(needle) >= 0)
    }

    function choose(entry) {
        popup.close()
        _typed = null
        text = entry.text
        picked(entry.value)
    }
    function _restore() {
        _typed = null
        text = currentLabel
    }

    text: currentLabel
    onCurrentLabelChanged: if (_typed === null) text = currentLabel
    rightPadding: 44

    onTextEdited: {
        _typed = text
        if (!popup.opened && activeFocus) popup.open()
        optionList.currentIndex = _shown.length > 0 ? 0 : -1
    }
    onActiveFocusChanged: {
        if (activeFocus) {
            selectAll()
        } else {
            popup.close()
            _restore()
        }
    }
    onPressed: if (!popup.opened) popup.open()
    Keys.onDownPressed: (event) => {
        if (!popup.opened) {
            popup.open()
            // Alt+Down only opens the list, on the chosen entry.
            if (event.modifiers & Qt.AltModifier) return
        }
        optionList.currentIndex = Math.min(optionList.count - 1, optionList.currentIndex + 1)
    }
    // Space opens the closed list while nothing is typed; otherwise it is a letter of the name.
    Keys.onSpacePressed: (event) => {
        if (!popup.opened && _typed === null && !event.isAutoRepeat) popup.open()
        else event.accepted = false
    }
    Keys.onUpPressed: optionList.currentIndex = Math.max(0, optionList.currentIndex - 1)
    Keys.onEscapePressed: (event) => {
        if (popup.opened || _typed !== null) {
            popup.close()
            _restore()
            selectAll()
        } else {
            event.accepted = false
        }
    }
    // Enter opens the closed list, and in the open one picks the highlighted entry; a held
    // key's repeats do neither.
    function _enter(event) {
        if (event.isAutoRepeat) return
        if (!popup.opened) popup.open()
        else if (optionList.currentIndex >= 0 && optionList.currentIndex < _shown.length)
            choose(_shown[optionList.currentIndex])
    }
    Keys.onReturnPressed: (event) => _enter(event)
    Keys.onEnterPressed: (event) => _enter(event)

    Icon {
        x: menu.width - width - 12
        y: (menu.fieldHeight - height) / 2
        name: popup.opened ? "arrow_drop_up" : "arrow_drop_down"
        color: Theme.onSurfaceVariant
    }

    T.Popup {
        id: popup
        objectName: menu.objectName + "_list"
        // Below the field, or above it where the window has no room below.
        property bool above: false
        y: above ? -height - 2 : menu.fieldHeight + 2
        width: menu.width
        height: Math.min(280, optionList.contentHeight + 8)
        padding: 4
        // The field keeps the keyboard while the list is open, so typing goes on narrowing it.
        focus: false
        closePolicy: T.Popup.CloseOnPressOutsideParent
        onAboutToShow: {
            const top = menu.mapToItem(null, 0, 0).y
            const room = menu.Window.window ? menu.Window.window.height : Infinity
            const h = Math.min(280, optionList.contentHeight + 8)
            above = top + menu.fieldHeight + 2 + h > room - 8 && top - h - 2 >= 8
            // Opened without typing: the chosen entry is highlighted, so the arrows go on from it.
            if (menu._typed === null)
                optionList.currentIndex = menu._all.findIndex(e => e.text === menu.currentLabel)
        }
        background: Rectangle {
            radius: 4
            color: Theme.surfaceContainer
            border.width: 1
            border.color: Theme.outlineVariant
        }
        contentItem: ListView {
            id: optionList
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: menu._shown
            currentIndex: -1
            ScrollBar.vertical: ScrollBar {}
            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property bool selected: modelData.text === menu.currentLabel
                objectName: menu.objectName + "_option_" + index
                width: optionList.width
                height: 40
                focusPolicy: Qt.NoFocus
                highlighted: ListView.isCurrentItem
                text: modelData.text
                contentItem: PlainLabel {
                    text: row.text
                    elide: Text.ElideRight
                    font.bold: row.selected
                    color: row.selected ? Theme.primary : Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: menu.choose(modelData)
            }
        }
    }
}
