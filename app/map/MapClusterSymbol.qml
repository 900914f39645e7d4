import QtQuick
import Tarnwick

// The symbol of a marker cluster: a 40 × 40 disc in the primary colour with the count in bold.
MapMarker {
    id: symbol
    property int count: 0
    width: 40
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.primary
        Text {
            anchors.centerIn: parent
            text: symbol.count
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14
            color: Theme.onPrimary
        }
    }
}
