import QtQuick
import Tarnwick

// The day's map beside the details panel: tiles (when switched on), the outline of the day's
// venue and one marker per catch. The first view fits all catches and outline points with a
// 32-pixel margin, or centres on the one point (the trip's own without catches) at zoom 14.
// The page makes a new map for each day, so each day gets its own camera.
SlippyMap {
    id: map
    objectName: "trip_map"
    property TripDetailPageModel pageModel
    property string dayKey: ""
    readonly property var outline: pageModel.venueOutline

    initialFitPoints: pageModel.mapFitPoints
    initialFitPadding: 32
    initialLatitude: pageModel.mapCentre.latitude
    initialLongitude: pageModel.mapCentre.longitude
    initialZoom: pageModel.mapFitPoints.length >= 2 ? 12 : 14
    tilesEnabled: pageModel.mapTilesEnabled
    backgroundColor: "#E0E0E0"
    interactive: true

    // The first fit may come while the page is still laying out, at a size it does not keep:
    // the fit is made again whenever the map's size or the day's points change, so no marker
    // is left at or beyond the frame.
    function refit() {
        if (ready && width > 0 && height > 0 && pageModel.mapFitPoints.length >= 2)
            controller.fitPoints(pageModel.mapFitPoints, initialFitPadding)
    }
    onWidthChanged: refit()
    onHeightChanged: refit()
    onInitialChanged: refit()

    MapPolygon {
        objectName: "trip_map_venue_area"
        visible: map.outline.points !== undefined && map.outline.isArea
        path: visible ? map.outline.points : []
        fillColor: visible ? Qt.rgba(map.outline.color.r, map.outline.color.g, map.outline.color.b, 40 / 255) : "transparent"
        borderColor: visible ? map.outline.color : "transparent"
        borderWidth: 2
    }
    MapPolyline {
        objectName: "trip_map_venue_line"
        visible: map.outline.points !== undefined && !map.outline.isArea
        path: visible ? map.outline.points : []
        lineColor: visible ? map.outline.color : "transparent"
        lineWidth: 3
    }
    Repeater {
        model: map.pageModel.catchPoints
        MapMarker {
            required property var modelData
            required property int index
            objectName: "trip_map_catch_" + index
            latitude: modelData.latitude
            longitude: modelData.longitude
            width: 18
            height: 18
            tappable: false
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#2196F3"
                border.color: "white"
                border.width: 1
                Icon {
                    anchors.centerIn: parent
                    name: "phishing"
                    size: 9
                    color: "white"
                }
            }
        }
    }
}
