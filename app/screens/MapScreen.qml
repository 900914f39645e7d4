import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnwick

// The Map tab: every catch as a blue dot, the library's venues clustered, the legend that counts
// and hides venue types, the catches chip, the zoom buttons and one preview card at a time.
TopBarPage {
    id: screen
    objectName: "map_screen"
    pageTitle: "Map"
    readonly property alias model: screenModel
    readonly property alias map: map

    // A card closed while it held the keys hands them back, with the ring: to the marker it was
    // opened from by the keys, else to the map.
    function closeCard() {
        const keys = venueCard.holdsFocus || catchCard.holdsFocus
        const fromMarker = markerKeys.openedCard
        screenModel.dismissPreview()
        if (!keys) return
        if (fromMarker) markerKeys.forceActiveFocus(Qt.TabFocusReason)
        else map.forceActiveFocus(Qt.TabFocusReason)
    }

    MapScreenModel {
        id: screenModel
        mapController: map.controller
        catchLayer: catchLayer
    }

    // Everything on the map. It holds the page's keys, so Esc reaches it first from wherever the
    // focus is on the page: an open card closes, and nothing else does.
    Item {
        id: body
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: (event) => {
            event.accepted = screenModel.venueSelected || screenModel.catchSelected
            if (event.accepted) screen.closeCard()
        }
        // Opened with the mouse, the page holds the keys here: an arrow, + or − hands them to the
        // map, whose ring then shows what the next presses pan and zoom.
        Keys.onPressed: (event) => {
            if (Window.activeFocusItem !== body || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
                return
            if (![Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down, Qt.Key_Plus, Qt.Key_Minus].includes(event.key)) return
            map.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }

        SlippyMap {
            id: map
            objectName: "map_screen_map"
            anchors.fill: parent
            // Applied at the first layout only: a later change of the home country leaves the camera.
            initialLatitude: screenModel.startLatitude
            initialLongitude: screenModel.startLongitude
            initialZoom: screenModel.startZoom
            initialRotation: 0
            tilesEnabled: screenModel.mapTilesEnabled
            // Tab reaches the map; with the focus the arrows pan it and + and − zoom it.
            activeFocusOnTab: true
            onTapped: screenModel.dismissPreview()
            // After the first layout the visible area goes to the viewport holder once.
            onReadyChanged: if (ready) Qt.callLater(screenModel.fetchViewportVenues)

            MapPointLayer {
                id: catchLayer
                objectName: "map_catch_points"
                visible: screenModel.catchesShown
                tappable: screenModel.catchesShown
                pointSize: 16
                fillColor: "#B42196F3"
                borderColor: "white"
                borderWidth: 1.5
                onPointTapped: index => screenModel.onCatchMarkerTap(index)
            }
            MapClusterLayer {
                id: clusterLayer
                objectName: "map_venue_clusters"
                model: screenModel.venueMarkers
                maxClusterRadius: 60
                disableClusteringAtZoom: 20
                fitPadding: 50
                fitMaxZoom: 17
                spreadRadius: 40
                delegate: MapMarker {
                    required property int index
                    required property var markerData
                    objectName: "venue_marker_" + index
                    width: 20
                    height: 20
                    onTapped: screenModel.onVenueMarkerTap(index)
                    Icon {
                        anchors.centerIn: parent
                        name: markerData.icon
                        size: 18
                        color: markerData.color
                    }
                }
            }
        }

        FocusRing {
            control: map
            around: map
            inset: true
        }

        // The keyboard's way to the markers, next after the map in the Tab order: it stands on
        // the markers and cluster symbols in view (left to right), the arrows step to the next
        // or previous one, and Enter or Space opens a marker's card, which takes the keys, or a
        // cluster as a tap does. A ring marks the one it is on.
        // With no marker in view Tab passes over it.
        T.Control {
            id: markerKeys
            objectName: "map_marker_keys"
            // No size of its own, so every press goes on to the markers and the map below; the
            // ring is drawn at the marker's place on the map.
            x: map.x
            y: map.y
            width: 0
            height: 0
            focusPolicy: Qt.TabFocus
            property var markers: []
            property int current: -1
            // The card shown was opened from here.
            property bool openedCard: false
            readonly property var currentMarker: current >= 0 && current < markers.length ? markers[current] : null

            function refresh() {
                const before = currentMarker
                markers = screenModel.keyboardMarkers(map.width, map.height, clusterLayer.shownItems())
                const at = before ? markers.findIndex(m => m.kind === before.kind && m.index === before.index) : -1
                current = at >= 0 ? at : (markers.length > 0 ? 0 : -1)
            }
            function step(by) {
                if (markers.length > 0) current = (current + by + markers.length) % markers.length
            }
            function openCurrent() {
                const marker = currentMarker
                if (!marker) return
                // A cluster opens as a tap opens it (zoomed in or spread); the keys stay here.
                if (marker.kind === "cluster") {
                    clusterLayer.tapCluster(marker.index)
                    return
                }
                if (marker.kind === "venue") screenModel.onVenueMarkerTap(marker.index)
                else screenModel.onCatchMarkerTap(marker.index)
                openedCard = true
                const card = marker.kind === "venue" ? venueCard : catchCard
                if (card.visible) card.forceActiveFocus(Qt.TabFocusReason)
            }

            // With nothing to stand on, the keys go on in the direction they came (the reason is
            // known once the focus has arrived).
            function passOn() {
                if (!activeFocus || markers.length > 0) return
                const back = focusReason === Qt.BacktabFocusReason
                const next = nextItemInFocusChain(!back)
                if (next && next !== markerKeys) next.forceActiveFocus(focusReason)
            }
            onActiveFocusChanged: {
                if (!activeFocus) return
                refresh()
                if (markers.length === 0) Qt.callLater(passOn)
            }
            Connections {
                target: map.controller
                function onCameraChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
            }
            Connections {
                target: screenModel
                function onSelectionChanged() {
                    if (!screenModel.venueSelected && !screenModel.catchSelected) markerKeys.openedCard = false
                }
                function onCatchesChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
                function onLegendChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
                function onCatchesShownChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
            }
            // Clusters are made a moment after the camera settles.
            Connections {
                target: clusterLayer
                function onLevelChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
                function onSpreadChanged() { if (markerKeys.activeFocus) markerKeys.refresh() }
            }
            Keys.onPressed: (event) => {
                if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) return
                if (event.key === Qt.Key_Right || event.key === Qt.Key_Down) {
                    markerKeys.step(1)
                } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Up) {
                    markerKeys.step(-1)
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    if (!event.isAutoRepeat) markerKeys.openCurrent()
                } else {
                    return
                }
                event.accepted = true
            }

            Rectangle {
                objectName: "map_marker_ring"
                readonly property var marker: markerKeys.currentMarker
                visible: markerKeys.visualFocus && marker !== null
                // Around the marker's box, or the larger cluster symbol.
                width: marker && marker.kind === "cluster" ? 52 : 32
                height: width
                radius: width / 2
                x: marker ? marker.x - width / 2 : 0
                y: marker ? marker.y - height / 2 : 0
                color: "transparent"
                border.width: 3
                border.color: Theme.primary
                // A thin line of the page's colour inside, so the ring stands out on any tile.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 3
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.surface
                }
            }
        }

        // Legend: the library's venues per type; a tap hides or shows a type.
        Rectangle {
            id: legend
            objectName: "venue_type_legend"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            width: legendColumn.implicitWidth + 16
            height: legendColumn.implicitHeight + 16
            radius: 8
            color: Theme.surfaceContainerLow
            border.color: Theme.withAlpha(Theme.shadow, 0.12)
            // The card itself is no part of the map: a tap on it never closes a preview.
            MouseArea { anchors.fill: parent }
            Column {
                id: legendColumn
                anchors.centerIn: parent
                spacing: 4
                Repeater {
                    // By position, so a toggle keeps the entries (and the keyboard focus on one);
                    // they are made again only when a type comes or goes.
                    model: screenModel.legend.length
                    // A toggle of its type: a click, or Enter or Space with its focus.
                    delegate: T.AbstractButton {
                        id: entry
                        required property int index
                        readonly property var modelData: screenModel.legend[index]
                        objectName: "legend_" + modelData.type
                        implicitWidth: entryRow.implicitWidth + 8
                        implicitHeight: Math.max(24, entryRow.implicitHeight)
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        EnterPress.enabled: true
                        onClicked: screenModel.toggleType(modelData.type)
                        Row {
                            id: entryRow
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.icon
                                size: 16
                                color: modelData.hidden ? Theme.withAlpha(Theme.onSurface, 0.38) : modelData.color
                            }
                            PlainLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                textStyle: "bodySmall"
                                text: modelData.label + " (" + modelData.count + ")"
                                color: modelData.hidden ? Theme.withAlpha(Theme.onSurface, 0.38) : Theme.onSurface
                            }
                        }
                        // The state layer: hover, press and keyboard focus.
                        Rectangle {
                            anchors.fill: parent
                            radius: 4
                            color: Theme.onSurface
                            opacity: entry.pressed ? 0.12 : entry.hovered || entry.visualFocus ? 0.08 : 0
                        }
                        FocusRing { shapeRadius: 4 }
                        MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }

        MapZoomControls {
            objectName: "map_zoom_controls"
            mapController: map.controller
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.bottom: cards.top
            anchors.bottomMargin: 12
        }

        FilterChip {
            id: catchesChip
            objectName: "map_catches_chip"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            text: screenModel.catchesChipLabel
            iconName: "circle"
            showCheckmark: false
            raised: true
            iconColor: screenModel.catchesShown ? "#2196F3" : Theme.onSurfaceVariant
            checked: screenModel.catchesShown
            onToggled: screenModel.catchesShown = checked
        }

        // The place of the preview cards, across the map near its bottom edge.
        Item {
            id: cards
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            height: 96

            MapVenuePreviewCard {
                id: venueCard
                objectName: "venue_preview_card"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: screenModel.venueSelected
                name: screenModel.venueName
                iconName: screenModel.venueIcon
                subtitle: screenModel.venueSubtitle
                species: screenModel.venueSpecies
                onOpen: screenModel.openSelectedVenue()
                onClose: screen.closeCard()
            }
            MapCatchPreviewCard {
                id: catchCard
                objectName: "catch_preview_card"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: screenModel.catchSelected
                catchItem: screenModel.selectedCatch
                headline: screenModel.catchHeadline
                onOpen: screenModel.openSelectedCatch()
                onClose: screen.closeCard()
            }
        }
    }
}
