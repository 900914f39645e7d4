import QtQuick
import Tarnwick

// The day's map beside the details panel: the catches as markers over the tiles, with the
// outline of the day's venue.
Rectangle {
    id: map
    objectName: "trip_map"
    property TripDetailPageModel pageModel
    // The day the map was built for; the page builds a new map for another day.
    property string dayKey: ""

    color: "#eeeeee"
}
