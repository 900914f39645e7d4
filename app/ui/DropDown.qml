import QtQuick
import QtQuick.Controls

// The project's drop-down: it follows the wheel, stepping through the entries while closed and
// scrolling the open list. A modal popup below another one eats every wheel event over the upper
// one, so while the list is open the bottom sheet it lies in is not modal; the list is modal
// instead, so a press beside it only closes it and never reaches the page under the sheet.
ComboBox {
    id: control
    wheelEnabled: true
    popup.modal: true
    popup.dim: false

    // The sheet (if any) around the drop-down; looked up on opening, as a sheet's content is
    // moved into it after it is made.
    property var _sheet: null
    function _findSheet() {
        for (let item = control.parent; item; item = item.parent)
            if (item.ownerSheet !== undefined) return item.ownerSheet
        return null
    }
    Connections {
        target: control.popup
        function onAboutToShow() { control._sheet = control._findSheet() }
    }
    Binding {
        target: control._sheet
        property: "modal"
        value: false
        when: control._sheet !== null && control.popup.visible
    }
}
