import QtQuick
import QtQuick.Layouts
import Tarnwick

// The venue block of the details panel: the day's venue, and setting, changing or detecting it.
Item {
    id: section
    objectName: "trip_venue_section"
    property TripDetailPageModel pageModel

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        x: 16
        width: section.width - 32
        spacing: 8

        Rectangle {
            objectName: "trip_venue_box"
            Layout.fillWidth: true
            implicitHeight: boxRow.implicitHeight + 24
            radius: 12
            color: Theme.withAlpha(Theme.surfaceContainerHighest, 100 / 255)
            RowLayout {
                id: boxRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                Icon {
                    name: "location_off"
                    color: Theme.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainLabel {
                        objectName: "trip_venue_name"
                        Layout.fillWidth: true
                        text: section.pageModel.venueName !== "" ? section.pageModel.venueName : "No venue set"
                        textStyle: "bodyLarge"
                        elide: Text.ElideRight
                    }
                    PlainLabel {
                        objectName: "trip_venue_not_in_library"
                        visible: section.pageModel.venueName !== ""
                        text: "Not in your venue library"
                        textStyle: "bodySmall"
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
