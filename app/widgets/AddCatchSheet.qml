import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The sheet in which the angler describes the catch of a pending photo just placed on the map:
// the photo, the picked position and the photo's date, the nearest library venue, and the catch
// details form. It closes with the form's values; it stores nothing itself.
//
// API:
//   imagePath: string       the photo's path relative to the library's application folder
//   latitude, longitude     the picked position
//   dateTime: string        the capture time as ISO-8601 text, "" when unknown
//   signal done(var value)  the CatchInput map when saved and the journal would take it (the
//                           window's sheet closes with it); otherwise the reason shows under the
//                           field and the sheet stays open with what was typed
// Open it with `co_await showAddCatchSheet(exif, imagePath)` (add_catch_sheet_model.h), which gives
// the CatchInput or none when dismissed. Keys: "add_catch_photo", "add_catch_position",
// "add_catch_date", "add_catch_venue", "add_catch_venue_name", "add_catch_venue_distance",
// "add_catch_position_error", and the form's own.
Item {
    id: sheet
    property string imagePath: ""
    property real latitude: 0
    property real longitude: 0
    property string dateTime: ""
    property alias model: sheetModel
    property alias form: detailsForm
    signal done(var value)

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 32

    AddCatchSheetModel {
        id: sheetModel
        latitude: sheet.latitude
        longitude: sheet.longitude
        dateTime: sheet.dateTime
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 8
            width: scroller.width - 32
            spacing: 12

            PlainLabel {
                Layout.fillWidth: true
                text: "Add Catch"
                textStyle: "titleLarge"
            }
            PlatformImage {
                objectName: "add_catch_photo"
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                path: sheet.imagePath
                fit: Image.PreserveAspectCrop
                radius: 8
                errorComponent: Rectangle {
                    radius: 8
                    color: Theme.surfaceContainerHighest
                    Icon {
                        anchors.centerIn: parent
                        name: "photo"
                        size: 64
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "location_on"; size: 18; color: Theme.onSurfaceVariant }
                PlainLabel {
                    objectName: "add_catch_position"
                    text: sheetModel.positionText
                    color: Theme.onSurfaceVariant
                }
                Item { width: 10; height: 1; visible: sheetModel.dateText !== "" }
                Icon { name: "calendar_today"; size: 18; color: Theme.onSurfaceVariant; visible: sheetModel.dateText !== "" }
                PlainLabel {
                    objectName: "add_catch_date"
                    visible: sheetModel.dateText !== ""
                    text: sheetModel.dateText
                    color: Theme.onSurfaceVariant
                }
            }
            PlainLabel {
                objectName: "add_catch_position_error"
                Layout.fillWidth: true
                visible: text !== ""
                text: sheetModel.positionError
                textStyle: "bodySmall"
                color: Theme.error
                wrapMode: Text.Wrap
            }
            // The nearest library venue, for information only.
            Rectangle {
                objectName: "add_catch_venue"
                Layout.fillWidth: true
                implicitHeight: venueRow.implicitHeight + 16
                radius: 8
                color: sheetModel.venueMatched ? Theme.primaryContainer : "transparent"
                RowLayout {
                    id: venueRow
                    x: sheetModel.venueMatched ? 12 : 0
                    width: parent.width - 2 * x
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Icon {
                        name: sheetModel.venueIcon
                        size: sheetModel.venueMatched ? 16 : 18
                        color: sheetModel.venueMatched ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                    }
                    PlainLabel {
                        objectName: "add_catch_venue_name"
                        Layout.fillWidth: true
                        text: sheetModel.venueMatched ? sheetModel.venueName : "No venue matched"
                        font.weight: sheetModel.venueMatched ? Font.DemiBold : Font.Normal
                        color: sheetModel.venueMatched ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    PlainLabel {
                        objectName: "add_catch_venue_distance"
                        visible: sheetModel.venueMatched
                        text: sheetModel.venueDistanceText
                        textStyle: "bodySmall"
                        color: Theme.onPrimaryContainer
                    }
                }
            }
            CatchDetailsForm {
                id: detailsForm
                Layout.fillWidth: true
                Layout.topMargin: 4
                saveLabel: "Save Catch"
                weightError: sheetModel.weightError
                lengthError: sheetModel.lengthError
                onSaved: (input) => { if (sheetModel.accepts(input)) sheet.done(input) }
            }
        }
    }
}
