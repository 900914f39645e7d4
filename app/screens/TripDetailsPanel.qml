import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The details of the day, one scrolling list: the venue block, the weather (a tile to open, or
// "Fetch Weather"), the number of catches and one row per catch with its edit and delete buttons.
Item {
    id: panel
    property TripDetailPageModel pageModel

    // Tab onto a catch card below the panel's edge scrolls it into view.
    FocusInView { flickable: flick }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "trip_panel_column"
            y: 8
            width: flick.width
            spacing: 8

            TripVenueSection {
                Layout.fillWidth: true
                pageModel: panel.pageModel
            }

            ExpandableTile {
                id: weatherTile
                objectName: "trip_weather_tile"
                Layout.fillWidth: true
                visible: panel.pageModel.hasWeather
                iconName: "cloud"
                titleDelegate: Component {
                    WeatherSummary {
                        objectName: "trip_weather_summary"
                        trip: panel.pageModel.weather
                        unitSystem: panel.pageModel.unitSystem
                    }
                }
                Item { width: 1; height: 4 }
                WeatherDetailCard {
                    objectName: "trip_weather_card"
                    x: 16
                    width: weatherTile.width - 32
                    trip: panel.pageModel.weather
                    unitSystem: panel.pageModel.unitSystem
                }
                Item {
                    width: weatherTile.width
                    height: editWeather.implicitHeight + 8
                    KitButton {
                        id: editWeather
                        objectName: "trip_edit_weather"
                        kind: "text"
                        iconName: "edit"
                        text: "Edit Weather"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.bottom: parent.bottom
                        onClicked: panel.pageModel.editWeather()
                    }
                }
            }
            KitButton {
                objectName: "trip_fetch_weather"
                Layout.leftMargin: 16
                visible: !panel.pageModel.hasWeather
                kind: "text"
                iconName: "cloud_download"
                text: "Fetch Weather"
                busy: panel.pageModel.fetchingWeather
                enabled: !panel.pageModel.fetchingWeather
                onClicked: panel.pageModel.fetchWeather()
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.outlineVariant
            }

            PlainLabel {
                objectName: "trip_catch_count"
                Layout.leftMargin: 16
                text: panel.pageModel.catchCountText
                textStyle: "titleMedium"
                font.weight: Font.DemiBold
            }

            Repeater {
                model: panel.pageModel.catchValues
                CatchListTile {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    catchItem: modelData
                    catches: panel.pageModel.catchValues
                    index: model.index
                    showEdit: true
                    showDelete: true
                    onEditClicked: panel.pageModel.editCatch(catchId)
                    onDeleteClicked: panel.pageModel.confirmDeleteCatch(catchId)
                }
            }
        }
    }
}
