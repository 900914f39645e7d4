import QtQuick
import Tarnwick

// The day's weather in one line: the condition with its symbol and the temperature range.
// Nothing (no size) when the day has no weather.
PlainLabel {
    id: summary
    // The day's weather map (a trip's weather fields) and the unit system name.
    property var trip: ({})
    property string unitSystem: "metric"
    readonly property bool hasWeather: WeatherTexts.hasWeather(trip || {})

    visible: hasWeather
    width: hasWeather ? implicitWidth : 0
    height: hasWeather ? implicitHeight : 0
    text: WeatherTexts.summary(trip || {}, unitSystem)
    textStyle: "bodySmall"
    elide: Text.ElideRight
}
