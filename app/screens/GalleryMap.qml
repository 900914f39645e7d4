import QtQuick
import Tarnwick

// The viewer's map of one catch: centred on it at the given zoom, a light grey ground where no
// tile is drawn, and a red pin in a square marker centred on the catch. The small map takes no
// input (its chip takes the tap); the large one has every map gesture.
Item {
    id: holder
    property real latitude: 0
    property real longitude: 0
    property real zoom: 13
    property bool tilesEnabled: true
    property bool interactive: false
    property real pinSize: 24

    // Another catch moves the camera to it.
    onLatitudeChanged: recentre()
    onLongitudeChanged: recentre()
    function recentre() {
        if (map.ready) map.controller.move(holder.latitude, holder.longitude, holder.zoom)
    }

    SlippyMap {
        id: map
        anchors.fill: parent
        initialLatitude: holder.latitude
        initialLongitude: holder.longitude
        initialZoom: holder.zoom
        initialRotation: 0
        interactive: holder.interactive
        tilesEnabled: holder.tilesEnabled
        backgroundColor: "#E0E0E0"

        MapMarker {
            latitude: holder.latitude
            longitude: holder.longitude
            width: holder.pinSize
            height: holder.pinSize
            tappable: false
            Icon {
                objectName: "gallery_map_pin"
                anchors.centerIn: parent
                name: "location_on"
                size: holder.pinSize
                color: "#F44336"
            }
        }
    }
}
