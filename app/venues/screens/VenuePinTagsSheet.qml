import QtQuick
import Tarnwick

// The sheet of a new pin: the point-of-interest type selector, whose confirmation closes the sheet
// with {type, tags, label}. The venue page stores new tags and the point itself.
Item {
    id: sheet
    property var customPoiTags: []
    signal done(var value)

    implicitWidth: 480
    implicitHeight: selector.item ? selector.item.implicitHeight : 0

    Loader {
        id: selector
        width: parent.width
        source: "qrc:/Tarnwick/widgets/PoiTypeSelector.qml"
        onLoaded: item.customPoiTags = Qt.binding(() => sheet.customPoiTags)
    }
    Connections {
        target: selector.item
        ignoreUnknownSignals: true
        function onConfirmed(type, tags, label) {
            sheet.done({ type: type, tags: tags, label: label === undefined ? null : label })
        }
    }
}
