import QtQuick
import Tarnwick

// The keyboard focus mark of every focusable control: a 3-pixel ring in the primary colour (or
// `ringColor`), drawn 2 pixels outside the shape it surrounds, with a thin line of the page's
// colour inside it so the ring also stands out on a filled button or a photo. Only focus that
// came from the keyboard draws it; a click gives the focus but no ring.
//
// Put it inside the control, or inside a part of it such as a navigation destination's indicator;
// `around` is the item whose shape it follows (its parent or a sibling, e.g. the control's
// background), `control` the control whose focus it shows, `shapeRadius` the shape's corner
// radius. `inset` draws it just inside the shape instead, for cards and chips that fill a
// clipping list.
Rectangle {
    id: ring
    property Item control: parent
    property Item around: parent
    property real shapeRadius: 0
    property bool inset: false
    property color ringColor: Theme.primary
    property color haloColor: Theme.surface
    // Controls tell keyboard focus by visualFocus; a plain focusable item has no such property
    // and takes the focus by keys only.
    readonly property bool shown: control !== null && control.enabled
                                  && (control.visualFocus !== undefined ? control.visualFocus : control.activeFocus)
    readonly property real _outside: inset ? 0 : 2 + border.width

    objectName: "focus_ring"
    visible: shown
    z: 100
    anchors.fill: around
    anchors.margins: -_outside
    radius: shapeRadius > 0 ? shapeRadius + _outside : 0
    color: "transparent"
    border.width: 3
    border.color: ringColor

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: ring.haloColor
    }
}
