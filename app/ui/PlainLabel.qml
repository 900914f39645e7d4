import QtQuick
import QtQuick.Controls
import Tarnwick

// A label for any text, including text from data or the network: never read as rich text.
// textStyle names a role of the type scale (Theme.bodyMedium, Theme.titleLarge, ...).
Label {
    property string textStyle: "bodyMedium"

    textFormat: Text.PlainText
    color: Theme.onSurface
    font.pixelSize: Theme[textStyle].pixelSize
    font.weight: Theme[textStyle].weight
}
