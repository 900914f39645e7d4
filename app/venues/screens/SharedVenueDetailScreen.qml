import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A catalogue venue's page: the venue on a map with its outline, points of interest and the
// angler's catches made there, its details, and "Download to Library".
TopBarPage {
    id: page
    objectName: "shared_venue_detail"
    property var venuePackage
    readonly property alias model: detailModel
    readonly property var venue: detailModel.venue
    pageTitle: venue.name !== undefined ? venue.name : ""

    SharedVenueDetailModel {
        id: detailModel
        venuePackage: page.venuePackage
        onCloseRequested: AppNavigator.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SlippyMap {
            id: map
            objectName: "shared_venue_map"
            Layout.fillWidth: true
            Layout.preferredHeight: page.height * 3 / 5
            tilesEnabled: detailModel.mapTilesEnabled
            initialLatitude: page.venue.latitude
            initialLongitude: page.venue.longitude
            initialZoom: page.venue.hasBoundary ? 12 : 13

            MapPolygon {
                visible: page.venue.hasBoundary && page.venue.isArea
                path: visible ? page.venue.boundary : []
                borderColor: page.venue.typeColor
                borderWidth: 2
                fillColor: Qt.rgba(page.venue.typeColor.r, page.venue.typeColor.g, page.venue.typeColor.b, 40 / 255)
            }
            MapPolyline {
                visible: page.venue.hasBoundary && !page.venue.isArea
                path: visible ? page.venue.boundary : []
                lineColor: page.venue.typeColor
                lineWidth: 3
            }
            Repeater {
                model: detailModel.nearbyCatches
                MapMarker {
                    required property var modelData
                    required property int index
                    objectName: "shared_venue_catch_marker_" + index
                    latitude: modelData.latitude
                    longitude: modelData.longitude
                    width: 18
                    height: 18
                    onTapped: detailModel.openCatchGallery(index)
                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: "#FF2196F3"
                        border.color: "white"
                        border.width: 1
                        Icon { anchors.centerIn: parent; name: "phishing"; size: 9; color: "white" }
                    }
                }
            }
            Repeater {
                model: page.venue.pois
                MapMarker {
                    required property var modelData
                    latitude: modelData.latitude
                    longitude: modelData.longitude
                    width: 36
                    height: 36
                    tappable: false
                    Icon { anchors.centerIn: parent; name: parent.modelData.icon; size: 32; color: parent.modelData.color }
                }
            }
            MapMarker {
                latitude: page.venue.latitude
                longitude: page.venue.longitude
                width: 24
                height: 24
                tappable: false
                Icon { anchors.centerIn: parent; name: page.venue.typeIcon; size: 24; color: page.venue.typeColor }
            }
        }

        ScrollView {
            id: details
            FocusInView { flickable: details.contentItem }
            objectName: "shared_venue_details"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                width: details.availableWidth
                spacing: 12
                Item { Layout.preferredHeight: 4 }
                RowLayout {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 12
                    Icon { name: page.venue.typeIcon; size: 28; color: page.venue.typeColor }
                    ColumnLayout {
                        spacing: 2
                        PlainLabel { text: page.venue.name; textStyle: "headlineSmall" }
                        PlainLabel { text: page.venue.subtitle; color: Theme.onSurfaceVariant }
                    }
                }
                RowLayout {
                    visible: page.venue.publishedBy !== ""
                    Layout.leftMargin: 16
                    spacing: 6
                    Icon { name: "person"; size: 16; color: Theme.onSurfaceVariant }
                    PlainLabel { text: "Published by " + page.venue.publishedBy; textStyle: "bodySmall" }
                }
                PlainLabel {
                    visible: page.venue.description !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: page.venue.description
                    textStyle: "bodyLarge"
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    objectName: "shared_venue_catches_heading"
                    visible: detailModel.nearbyCatches.length > 0
                    Layout.leftMargin: 16
                    text: "Your Catches Nearby (" + detailModel.nearbyCatches.length + ")"
                    textStyle: "titleMedium"
                }
                Repeater {
                    model: detailModel.nearbyCatches
                    CatchListTile {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        catchItem: modelData
                        catches: detailModel.nearbyCatches
                        index: index
                    }
                }
                PlainLabel {
                    visible: page.venue.fishSpecies.length > 0
                    Layout.leftMargin: 16
                    text: "Fish Species"
                    textStyle: "titleMedium"
                }
                Flow {
                    visible: page.venue.fishSpecies.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 8
                    Repeater {
                        model: page.venue.fishSpecies
                        KitChip { required property string modelData; text: modelData; enabled: true; focusPolicy: Qt.NoFocus }
                    }
                }
                PlainLabel {
                    objectName: "shared_venue_pois_heading"
                    visible: page.venue.pois.length > 0
                    Layout.leftMargin: 16
                    text: "Points of Interest (" + page.venue.pois.length + ")"
                    textStyle: "titleMedium"
                }
                Flow {
                    visible: page.venue.pois.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 8
                    Repeater {
                        model: page.venue.pois
                        KitChip {
                            required property var modelData
                            text: modelData.label
                            iconName: modelData.icon
                            iconColor: modelData.color
                            focusPolicy: Qt.NoFocus
                        }
                    }
                }
                KitButton {
                    objectName: "shared_venue_download"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 16
                    iconName: "download"
                    text: detailModel.downloading ? "Downloading..." : "Download to Library"
                    busy: detailModel.downloading
                    enabled: !detailModel.downloading
                    onClicked: detailModel.download()
                }
            }
        }
    }
}
