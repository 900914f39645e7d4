import QtQuick
import Tarnwick

// Plus and minus over a map: each moves the controller's camera by exactly one zoom level about
// the same centre, without rounding or limits. A controller move, so no end-of-move event follows.
Column {
    id: controls
    property MapController mapController: null

    spacing: 8
    visible: mapController !== null && mapController.ready

    function zoomBy(delta) {
        const camera = mapController.camera
        mapController.move(camera.latitude, camera.longitude, camera.zoom + delta)
    }

    MapControlButton {
        objectName: "map_zoom_in"
        iconName: "add"
        onPressedAction: () => controls.zoomBy(1)
    }
    MapControlButton {
        objectName: "map_zoom_out"
        iconName: "remove"
        onPressedAction: () => controls.zoomBy(-1)
    }
}
