import QtQuick
import Tarnwick

// A Material icon from the bundled icon font, by ligature name ("water_drop") or by codepoint.
Text {
    id: icon
    property string name: ""
    property int codepoint: 0
    property real size: 24

    width: size
    height: size
    text: codepoint > 0 ? String.fromCodePoint(codepoint) : name
    textFormat: Text.PlainText
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.onSurfaceVariant
}
