import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// "Pick Location": a tap on the map drops the pin, a venue search shows a library venue with its
// outline, and coordinates may be typed by hand. "Confirm" hands the pin to the caller; leaving
// the page any other way hands back nothing.
TopBarPage {
    id: page
    objectName: "location_picker"
    pageTitle: "Pick Location"
    // Where the outcome goes (showLocationPicker); may be absent in a test.
    property var result: null
    readonly property alias model: pickerModel
    readonly property alias map: map

    property bool _answered: false
    Component.onDestruction: if (page.result && !page._answered) page.result.cancel()

    function confirm() {
        if (!pickerModel.hasPoint) return
        page._answered = true
        if (page.result) page.result.confirm(pickerModel.pointLatitude, pickerModel.pointLongitude)
        AppNavigator.pop()
    }
    function showCompletions() {
        completions.model = pickerModel.venueCompletions(venueField.text)
        completionPopup.open()
    }
    // The list belongs to the search: once the keys are neither there nor in it, it closes, so
    // it never lies over the Latitude/Longitude row the keys moved on to.
    function closeCompletionsWithoutFocus() {
        if (!venueField.activeFocus && !completions.activeFocus) completionPopup.close()
    }
    function chooseVenue(name) {
        const fromList = completions.activeFocus
        venueField.text = name
        pickerModel.selectVenue(name)
        completionPopup.close()
        if (fromList) venueField.forceActiveFocus()
    }
    function applyCoordinates() {
        pickerModel.applyManualCoordinates(latitudeField.text, longitudeField.text)
    }

    LocationPickerModel {
        id: pickerModel
        mapController: map.controller
    }

    KitButton {
        objectName: "picker_confirm"
        parent: page.header
        kind: "text"
        text: "Confirm"
        enabled: pickerModel.hasPoint
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        onClicked: page.confirm()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: bannerText.implicitHeight + 20
            color: Theme.primaryContainer
            PlainLabel {
                id: bannerText
                anchors.fill: parent
                anchors.margins: 10
                anchors.leftMargin: 16
                textStyle: "bodyMedium"
                color: Theme.onPrimaryContainer
                wrapMode: Text.WordWrap
                text: "Tap the map or enter coordinates to set the photo location"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8
            OutlinedTextField {
                id: venueField
                objectName: "picker_venue_search"
                Layout.fillWidth: true
                label: "Search venue"
                placeholderText: "e.g. Lough Derg, River Shannon"
                clearable: true
                onTextEdited: {
                    if (text === "") pickerModel.selectVenue("")
                    page.showCompletions()
                }
                // A press or Tab opens the list; the keys coming back from it (a venue chosen, or
                // Esc) do not open it again.
                onActiveFocusChanged: {
                    if (activeFocus && focusReason !== Qt.OtherFocusReason) page.showCompletions()
                    else if (!activeFocus) Qt.callLater(page.closeCompletionsWithoutFocus)
                }
                onCleared: { text = ""; pickerModel.selectVenue(""); completionPopup.close() }
                // Down goes into the list, onto its first venue.
                Keys.onDownPressed: {
                    if (!completionPopup.opened) page.showCompletions()
                    if (completions.count > 0) {
                        completions.currentIndex = 0
                        completions.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
                // Esc closes an open list, and only the list; `visible` also holds while the list
                // is still opening.
                Keys.onEscapePressed: (event) => {
                    event.accepted = completionPopup.visible
                    completionPopup.close()
                }

                ListPopup {
                    id: completionPopup
                    objectName: "picker_venue_completion_list"
                    y: venueField.height
                    width: venueField.width
                    height: Math.min(240, completions.contentHeight + 8)
                    visible: false
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    ListView {
                        id: completions
                        objectName: "picker_venue_completions"
                        anchors.fill: parent
                        clip: true
                        keyNavigationEnabled: true
                        highlightMoveDuration: 0
                        onActiveFocusChanged: if (!activeFocus) Qt.callLater(page.closeCompletionsWithoutFocus)
                        // Space or Enter picks the venue the arrows are on; Up from the first one
                        // and Esc go back to the search.
                        EnterPress.enabled: true
                        Keys.onSpacePressed: if (currentIndex >= 0) page.chooseVenue(completions.model[currentIndex])
                        Keys.onUpPressed: (event) => {
                            if (currentIndex <= 0) venueField.forceActiveFocus(Qt.BacktabFocusReason)
                            else event.accepted = false
                        }
                        Keys.onEscapePressed: {
                            completionPopup.close()
                            venueField.forceActiveFocus()
                        }
                        delegate: ItemDelegate {
                            id: option
                            required property string modelData
                            required property int index
                            // The venue the arrows are on, while the list has the keys.
                            readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus
                            objectName: "picker_venue_option_" + index
                            width: completions.width
                            text: modelData
                            hoverEnabled: true
                            contentItem: PlainLabel {
                                text: option.text
                                color: Theme.onSurface
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                color: option.current ? Theme.withAlpha(Theme.onSurface, 0.12)
                                     : option.hovered ? Theme.withAlpha(Theme.onSurface, 0.06) : "transparent"
                                border.width: option.current ? 2 : 0
                                border.color: Theme.primary
                                radius: 4
                            }
                            onClicked: page.chooseVenue(modelData)
                        }
                    }
                }
            }
            IconButton {
                objectName: "picker_manual_toggle"
                iconName: "edit_location_alt"
                iconColor: pickerModel.manualOpen ? Theme.primary : Theme.onSurfaceVariant
                ToolTip.visible: hovered
                ToolTip.text: "Enter coordinates manually"
                onClicked: pickerModel.toggleManualEntry()
            }
        }

        RowLayout {
            objectName: "picker_manual_entry"
            visible: pickerModel.manualOpen
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8
            OutlinedTextField {
                id: latitudeField
                objectName: "picker_latitude"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Latitude"
                placeholderText: "e.g. 53.1234"
                errorText: pickerModel.latitudeError
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: if (!pickerModel.acceptsCoordinateText(text)) text = ""
                onAccepted: page.applyCoordinates()
            }
            OutlinedTextField {
                id: longitudeField
                objectName: "picker_longitude"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Longitude"
                placeholderText: "e.g. -7.5678"
                errorText: pickerModel.longitudeError
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: if (!pickerModel.acceptsCoordinateText(text)) text = ""
                onAccepted: page.applyCoordinates()
            }
            IconButton {
                objectName: "picker_apply"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 8
                iconName: "check"
                iconColor: Theme.primary
                ToolTip.visible: hovered
                ToolTip.text: "Apply coordinates"
                onClicked: page.applyCoordinates()
            }
        }

        SlippyMap {
            id: map
            objectName: "picker_map"
            Layout.fillWidth: true
            Layout.fillHeight: true
            initialLatitude: pickerModel.defaultLatitude
            initialLongitude: pickerModel.defaultLongitude
            initialZoom: pickerModel.defaultZoom
            initialRotation: 0
            tilesEnabled: pickerModel.mapTilesEnabled
            onTapped: (latitude, longitude) => pickerModel.pick(latitude, longitude)

            MapPolygon {
                objectName: "picker_venue_outline"
                visible: pickerModel.overlayIsArea && pickerModel.overlayPath.length > 2
                path: visible ? pickerModel.overlayPath : []
                borderColor: "#2196F3"
                borderWidth: 2
                fillColor: "#1E2196F3"
            }
            MapPolyline {
                objectName: "picker_venue_line"
                visible: !pickerModel.overlayIsArea && pickerModel.overlayPath.length > 2
                path: visible ? pickerModel.overlayPath : []
                lineColor: "#2196F3"
                lineWidth: 3
            }
            MapMarker {
                objectName: "picker_pin"
                visible: pickerModel.hasPoint
                tappable: false
                latitude: pickerModel.pointLatitude
                longitude: pickerModel.pointLongitude
                width: 40
                height: 40
                Icon { anchors.centerIn: parent; name: "location_on"; size: 40; color: "#F44336" }
            }

            MapZoomControls {
                mapController: map.controller
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
            }
        }
    }
}
