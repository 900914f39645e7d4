import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The venue block of the details panel: the day's library venue (a tap opens its page) with
// "Change Venue", or the trip's venue name / "No venue set" with "Set Venue" and "Detect Venue"
// (the web portal's page for a new venue at the day's position).
Item {
    id: section
    objectName: "trip_venue_section"
    property TripDetailPageModel pageModel
    readonly property bool inLibrary: pageModel.hasLibraryVenue

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        x: 16
        width: section.width - 32
        spacing: 8

        // Without a library venue.
        Rectangle {
            objectName: "trip_venue_box"
            visible: !section.inLibrary
            Layout.fillWidth: true
            implicitHeight: boxRow.implicitHeight + 24
            radius: 12
            color: Theme.withAlpha(Theme.surfaceContainerHighest, 100 / 255)
            RowLayout {
                id: boxRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                Icon {
                    name: "location_off"
                    color: Theme.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainLabel {
                        objectName: "trip_venue_name"
                        Layout.fillWidth: true
                        text: section.pageModel.venueName !== "" ? section.pageModel.venueName : "No venue set"
                        textStyle: "bodyLarge"
                        elide: Text.ElideRight
                    }
                    PlainLabel {
                        objectName: "trip_venue_not_in_library"
                        visible: section.pageModel.venueName !== ""
                        text: "Not in your venue library"
                        textStyle: "bodySmall"
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
        RowLayout {
            visible: !section.inLibrary
            Layout.fillWidth: true
            spacing: 8
            KitButton {
                objectName: "trip_set_venue"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "outlined"
                iconName: "list"
                text: "Set Venue"
                busy: section.pageModel.savingVenue
                enabled: !section.pageModel.savingVenue
                onClicked: section.pageModel.pickVenue()
            }
            KitButton {
                objectName: "trip_detect_venue"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "outlined"
                iconName: "search"
                text: "Detect Venue"
                onClicked: section.pageModel.detectVenue()
            }
        }

        // With a library venue.
        ItemDelegate {
            id: venueBox
            objectName: "trip_library_venue"
            visible: section.inLibrary
            Layout.fillWidth: true
            hoverEnabled: true
            // Delegates take no Tab focus by default; the box opens the venue's page.
            focusPolicy: Qt.StrongFocus
            padding: 12
            FocusRing {
                shapeRadius: 12
                inset: true
            }
            background: Rectangle {
                radius: 12
                color: Theme.withAlpha(Theme.primaryContainer, 80 / 255)
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.primary
                    opacity: venueBox.pressed ? 0.12 : venueBox.hovered || venueBox.visualFocus ? 0.08 : 0
                }
            }
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    name: section.pageModel.libraryVenue.icon || "water"
                    color: Theme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainLabel {
                        objectName: "trip_library_venue_name"
                        Layout.fillWidth: true
                        text: section.pageModel.libraryVenue.name || ""
                        textStyle: "bodyLarge"
                        color: Theme.primary
                        elide: Text.ElideRight
                    }
                    PlainLabel {
                        text: section.pageModel.libraryVenue.typeLabel || ""
                        textStyle: "bodySmall"
                        color: Theme.onSurfaceVariant
                    }
                }
                Icon {
                    name: "chevron_right"
                    color: Theme.onSurfaceVariant
                }
            }
            onClicked: section.pageModel.openVenue()
        }
        KitButton {
            objectName: "trip_change_venue"
            visible: section.inLibrary
            Layout.alignment: Qt.AlignRight
            kind: "text"
            text: "Change Venue"
            busy: section.pageModel.savingVenue
            enabled: !section.pageModel.savingVenue
            onClicked: section.pageModel.pickVenue()
        }
    }
}
