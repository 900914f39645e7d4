import QtQuick
import QtQuick.Controls
import Tarnwick

// A labelled menu of texts with an "all" entry first (no value); typing narrows the entries.
ComboBox {
    id: menu
    property string label: ""
    property string allLabel: ""
    property var entries: []
    // The chosen text, or undefined for the "all" entry.
    property var current: undefined
    signal picked(var value)

    editable: true
    readonly property var _all: [{ text: allLabel, value: undefined }].concat(entries.map(e => ({ text: e, value: e })))
    model: _all
    textRole: "text"
    currentIndex: current === undefined || current === null ? 0 : Math.max(0, entries.indexOf(current) + 1)
    onActivated: index => {
        picked(_all[index].value)
        currentIndex = Qt.binding(() => current === undefined || current === null ? 0 : Math.max(0, entries.indexOf(current) + 1))
    }
    onAccepted: {
        const i = find(editText)
        if (i >= 0) {
            picked(_all[i].value)
        }
    }
    ToolTip.visible: hovered && label !== ""
    ToolTip.text: label
}
