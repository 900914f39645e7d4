import QtQuick
import Tarnwick

// A chip whose selection follows the state it shows: a press reports `chosen` and the selection
// then follows `selected` again (a plain checkable chip would keep its own toggled value).
KitChip {
    id: chip
    property bool selected: false
    signal chosen()
    checkable: true
    checked: selected
    onClicked: {
        checked = Qt.binding(() => chip.selected)
        chosen()
    }
}
