import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnwick

// The weather form of one day, shown in a bottom sheet: conditions, temperatures, wind, pressure,
// humidity and precipitation, typed in the chosen units. Save hands the record back through
// done(record); the form stores nothing. Enter in any field saves too. A text that is no number
// keeps the form open with the reason under its field.
FocusScope {
    id: form
    objectName: "weather_edit_form"
    // The day's weather map and the unit system name.
    property var trip: ({})
    property string unitSystem: "metric"
    property alias model: formModel

    signal done(var value)

    implicitHeight: column.implicitHeight + 32

    // The sheet lies in the window's overlay: the drop-downs take the theme's shade from here.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.background: Theme.surfaceContainerHigh
    Material.foreground: Theme.onSurface

    WeatherEditFormModel {
        id: formModel
        trip: form.trip || {}
        unitSystem: form.unitSystem
    }

    function submit() {
        const value = formModel.save(high.text, low.text, wind.text, pressure.text, humidity.text, precipitation.text)
        if (value) form.done(value)
    }

    component Caption: PlainLabel {
        textStyle: "labelMedium"
        color: Theme.onSurfaceVariant
    }
    component NumberField: OutlinedTextField {
        // The field's key in the model's errors.
        property string errorKey: ""
        Layout.fillWidth: true
        // A wrapped reason makes the field taller: its neighbour stays level with it.
        Layout.alignment: Qt.AlignTop
        surfaceColor: Theme.surfaceContainerLow
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        reserveErrorSpace: true
        errorText: formModel.errors[errorKey] || ""
        onAccepted: form.submit()
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            PlainLabel {
                text: "Edit Weather"
                textStyle: "titleLarge"
            }

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Caption { text: "Conditions" }
                DropDown {
                    id: conditions
                    objectName: "weather_conditions"
                    Layout.fillWidth: true
                    focus: true
                    model: formModel.codeOptions
                    textRole: "label"
                    currentIndex: formModel.codeIndex
                    onActivated: (index) => formModel.codeIndex = index
                    FocusRing { around: conditions.background; shapeRadius: 2 }
                }
            }

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                NumberField {
                    id: high
                    objectName: "weather_high"
                    errorKey: "high"
                    label: "High (" + formModel.temperatureUnit + ")"
                    text: formModel.startHigh
                }
                NumberField {
                    id: low
                    objectName: "weather_low"
                    errorKey: "low"
                    label: "Low (" + formModel.temperatureUnit + ")"
                    text: formModel.startLow
                }
            }

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                NumberField {
                    id: wind
                    objectName: "weather_wind"
                    errorKey: "wind"
                    Layout.preferredWidth: 1
                    label: "Wind (" + formModel.windUnit + ")"
                    text: formModel.startWind
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Caption { text: "Wind Dir" }
                    DropDown {
                        id: direction
                        objectName: "weather_wind_dir"
                        Layout.fillWidth: true
                        model: formModel.directionOptions
                        textRole: "label"
                        currentIndex: formModel.directionIndex
                        onActivated: (index) => formModel.directionIndex = index
                        FocusRing { around: direction.background; shapeRadius: 2 }
                    }
                }
            }

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                NumberField {
                    id: pressure
                    objectName: "weather_pressure"
                    errorKey: "pressure"
                    label: "Pressure (hPa)"
                    text: formModel.startPressure
                }
                NumberField {
                    id: humidity
                    objectName: "weather_humidity"
                    errorKey: "humidity"
                    label: "Humidity (%)"
                    text: formModel.startHumidity
                }
            }

            NumberField {
                id: precipitation
                objectName: "weather_precipitation"
                errorKey: "precipitation"
                label: "Precipitation (mm)"
                text: formModel.startPrecipitation
            }

            KitButton {
                objectName: "weather_save"
                Layout.fillWidth: true
                // Full width, its label centred.
                implicitWidth: 64
                leftPadding: Math.max(24, (width - implicitContentWidth) / 2)
                rightPadding: leftPadding
                text: "Save"
                onClicked: form.submit()
            }
        }
    }
}
