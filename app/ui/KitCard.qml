import QtQuick
import QtQuick.Controls

// A card, banner or row that opens something: a Tab stop (delegates take no Tab focus by
// default), pressed by Enter as by Space.
ItemDelegate {
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
