import QtQuick
import Tarnwick

// The day's weather values as a card of chips. Nothing (no size) when the day has no weather.
Rectangle {
    id: card
    property var trip: ({})
    property string unitSystem: "metric"
    readonly property bool hasWeather: WeatherTexts.hasWeather(trip || {})
    readonly property var chips: WeatherTexts.chips(trip || {}, unitSystem)

    visible: hasWeather
    implicitHeight: hasWeather ? content.implicitHeight + 32 : 0
    implicitWidth: 320
    radius: 12
    color: Theme.surfaceContainerHigh

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12
        Row {
            spacing: 8
            Icon {
                name: "wb_sunny"
                size: 20
                color: Theme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainLabel {
                text: "Weather"
                textStyle: "titleSmall"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Flow {
            width: parent.width + 8
            // 8 between rows; each chip carries 8 more on its right, so 16 between chips.
            spacing: 8
            Repeater {
                model: card.chips
                Item {
                    width: chip.implicitWidth + 8
                    height: chip.implicitHeight
                    WeatherChip {
                        id: chip
                        objectName: "weather_chip_" + modelData.key
                        icon: modelData.icon
                        text: modelData.text
                    }
                }
            }
        }
    }
}
