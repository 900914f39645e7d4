import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Tarnwick

// A Material 3 button: kind "filled", "tonal", "outlined", "text" or "elevated". With busy set it
// shows a small spinner ("<key>_spinner") instead of its icon and takes no clicks (callers
// usually also disable it).
T.Button {
    id: control
    property string kind: "filled"
    property string iconName: ""
    property bool busy: false
    // Colours of an error-coloured (destructive) filled or text button.
    property bool destructive: false
    // Overrides the label and icon colour (a colour), e.g. on an inverse surface.
    property var contentColor: undefined
    // Its keyboard focus mark, for a button on another surface (colours).
    property alias focusRing: ring

    readonly property bool _container: kind === "filled" || kind === "tonal" || kind === "elevated"
    readonly property color _foreground: enabled ? _activeForeground : Theme.withAlpha(Theme.onSurface, 0.38)
    // The colour of an enabled button; the spinner keeps it while a busy button is disabled, or it
    // would fade into the page (dark mode above all).
    readonly property color _activeForeground: {
        if (contentColor !== undefined) return contentColor
        switch (kind) {
        case "filled": return destructive ? Theme.onError : Theme.onPrimary
        case "tonal": return Theme.onSecondaryContainer
        default: return destructive ? Theme.error : Theme.primary
        }
    }
    readonly property color _containerColor: {
        if (!_container) return "transparent"
        if (!enabled) return Theme.withAlpha(Theme.onSurface, 0.12)
        switch (kind) {
        case "filled": return destructive ? Theme.error : Theme.primary
        case "tonal": return Theme.secondaryContainer
        default: return Theme.surfaceContainerLow
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Enter presses it as Space does; a held key's repeats press nothing. A busy button takes
    // no press from the keys either (nor passes Enter on to a default answer behind it).
    EnterPress.enabled: true
    Keys.onSpacePressed: (event) => { event.accepted = busy }
    implicitHeight: 40
    implicitWidth: Math.max(kind === "text" ? 48 : 64, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: kind === "text" ? 12 : (iconName !== "" || busy ? 16 : 24)
    rightPadding: kind === "text" ? (iconName !== "" || busy ? 16 : 12) : 24
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.labelLarge.pixelSize
    font.weight: Theme.labelLarge.weight

    // The label sits in the middle of a wide (full-width) button.
    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        implicitHeight: contentRow.implicitHeight
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                objectName: control.objectName + "_spinner"
                visible: control.busy
                running: control.busy
                width: 20
                height: 20
                padding: 0
                anchors.verticalCenter: parent.verticalCenter
                Material.accent: control.kind === "filled" && !control.enabled ? (control.destructive ? Theme.error : Theme.primary)
                                                                                  : control._activeForeground
            }
            Icon {
                visible: control.iconName !== "" && !control.busy
                name: control.iconName
                size: 18
                color: control._foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainLabel {
                text: control.text
                font: control.font
                color: control._foreground
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: height / 2
        color: control._containerColor
        border.width: control.kind === "outlined" ? 1 : 0
        border.color: control.enabled ? Theme.outline : Theme.withAlpha(Theme.onSurface, 0.12)
        // The state layer: hover and press shade the button in its foreground colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control._foreground
            opacity: !control.enabled || control.busy ? 0 : control.pressed ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
    }

    FocusRing {
        id: ring
        shapeRadius: parent.height / 2
    }

    MouseArea {
        // Swallows clicks while busy.
        anchors.fill: parent
        enabled: control.busy
        visible: control.busy
    }
}
