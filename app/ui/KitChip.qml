import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The common body of the chips: a 32-pixel rounded label, outlined while unselected and filled
// with the secondary container while selected; optional leading icon, check mark and delete button.
T.AbstractButton {
    id: chip
    property string iconName: ""
    property bool showCheckmark: true
    property bool deletable: false
    // The leading icon's own colour (a point-of-interest type's), when set.
    property var iconColor: undefined
    // Over a map or a photo: unselected, it stands on the theme's surface, not on what lies below.
    property bool raised: false
    signal deleteClicked()

    readonly property bool _selected: checkable && checked
    readonly property bool _leading: (_selected && showCheckmark) || iconName !== ""

    hoverEnabled: true
    // Enter presses it as Space does (and selects or deselects a filter).
    EnterPress.enabled: true
    implicitHeight: 32
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: _leading ? 8 : 12
    rightPadding: deletable ? 4 : 12
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.labelLarge.pixelSize
    font.weight: Theme.labelLarge.weight

    readonly property color _foreground: !enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
                                        : _selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant

    contentItem: Row {
        spacing: 8
        Icon {
            visible: chip._leading
            name: chip._selected && chip.showCheckmark ? "check" : chip.iconName
            size: 18
            color: chip._selected && chip.showCheckmark ? chip._foreground
                 : chip.iconColor !== undefined ? chip.iconColor
                 : chip._selected ? chip._foreground : Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        PlainLabel {
            text: chip.text
            font: chip.font
            color: chip._foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        IconButton {
            objectName: chip.objectName + "_delete"
            visible: chip.deletable
            iconName: "close"
            iconSize: 18
            iconColor: chip._foreground
            implicitWidth: 24
            implicitHeight: 24
            padding: 3
            anchors.verticalCenter: parent.verticalCenter
            onClicked: chip.deleteClicked()
        }
    }

    FocusRing {
        shapeRadius: 8
        inset: true
    }
    background: Rectangle {
        radius: 8
        color: chip._selected ? Theme.secondaryContainer : chip.raised ? Theme.surfaceContainerLow : "transparent"
        border.width: chip._selected ? 0 : 1
        border.color: chip.enabled ? Theme.outlineVariant : Theme.withAlpha(Theme.onSurface, 0.12)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: chip._foreground
            opacity: !chip.enabled ? 0 : chip.pressed ? 0.12 : chip.hovered || chip.visualFocus ? 0.08 : 0
        }
    }
}
