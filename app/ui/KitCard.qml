import QtQuick
import QtQuick.Controls

// A card, banner or row that opens something: a Tab stop (delegates take no Tab focus by
// default), pressed by Enter as by Space; a held key's repeats press nothing.
ItemDelegate {
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) clicked() }
    Keys.onSpacePressed: (event) => { event.accepted = event.isAutoRepeat }
    Keys.onReleased: (event) => { event.accepted = event.isAutoRepeat && event.key === Qt.Key_Space }
}
