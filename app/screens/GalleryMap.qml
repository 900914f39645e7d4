import QtQuick
import Tarnwick

// The viewer's map of one catch: a light grey ground where no tile is drawn and a red pin on the
// catch. The tile layer and the map's gestures come with the slippy map.
Rectangle {
    id: map
    property real latitude: 0
    property real longitude: 0
    property real zoom: 13
    property bool tilesEnabled: true
    property bool interactive: false
    property real pinSize: 24
    color: "#E0E0E0"
    clip: true
    radius: parent && parent.radius !== undefined ? Math.max(0, parent.radius - 2) : 0

    Icon {
        objectName: "gallery_map_pin"
        anchors.centerIn: parent
        name: "location_on"
        size: map.pinSize
        color: "#F44336"
    }
}
