import QtQuick
import QtQuick.Templates as T
import Tarnwick

// A list tile that shows or hides its body when its header is tapped. The header ("<key>_header")
// shows the title (or the item of titleDelegate), an optional subtitle and leading icon, and a
// chevron that turns while expanded.
Column {
    id: tile
    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property bool expanded: false
    property Component titleDelegate: null
    default property alias body: bodyColumn.data

    signal toggled(bool expanded)

    width: parent ? parent.width : implicitWidth

    T.ItemDelegate {
        id: header
        objectName: tile.objectName + "_header"
        width: tile.width
        hoverEnabled: true
        // Delegates take no Tab focus by default; the header is the tile's one control.
        focusPolicy: Qt.StrongFocus
        // Enter toggles it as Space does.
        EnterPress.enabled: true
        implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        onClicked: {
            tile.expanded = !tile.expanded
            tile.toggled(tile.expanded)
        }

        contentItem: Item {
            implicitHeight: Math.max(titleColumn.implicitHeight, 24)
            Icon {
                id: leading
                visible: tile.iconName !== ""
                name: tile.iconName
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                id: titleColumn
                anchors.left: leading.visible ? leading.right : parent.left
                anchors.leftMargin: leading.visible ? 16 : 0
                anchors.right: chevron.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Loader {
                    width: parent.width
                    active: tile.titleDelegate !== null
                    visible: active
                    sourceComponent: tile.titleDelegate
                }
                PlainLabel {
                    width: parent.width
                    visible: tile.titleDelegate === null
                    text: tile.title
                    textStyle: "bodyLarge"
                    elide: Text.ElideRight
                }
                PlainLabel {
                    width: parent.width
                    visible: tile.subtitle !== ""
                    text: tile.subtitle
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            Icon {
                id: chevron
                name: "expand_more"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                rotation: tile.expanded ? 180 : 0
                color: tile.expanded ? Theme.primary : Theme.onSurfaceVariant
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
        }
        background: Rectangle {
            color: Theme.onSurface
            opacity: header.pressed ? 0.12 : header.hovered ? 0.08 : 0
        }
        FocusRing { inset: true }
    }

    Column {
        id: bodyColumn
        objectName: tile.objectName + "_body"
        width: tile.width
        visible: tile.expanded
    }
}
