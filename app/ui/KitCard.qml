import QtQuick
import QtQuick.Controls
import Tarnwick

// A card, banner or row that opens something: a Tab stop (delegates take no Tab focus by
// default), pressed by Enter as by Space; a held key's repeats press nothing.
ItemDelegate {
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    EnterPress.enabled: true
}
