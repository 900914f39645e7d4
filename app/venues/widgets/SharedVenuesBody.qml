import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The catalogue tab: a search of the service's shared venues by text and kind of water, one page at
// a time. The search itself lives in the catalogue holders; only the field's text is kept here.
Item {
    id: body
    objectName: "shared_venues_body"
    readonly property alias model: sharedModel
    readonly property var types: [
        { name: "lake", label: "Lake" }, { name: "river", label: "River" }, { name: "reservoir", label: "Reservoir" },
        { name: "canal", label: "Canal" }, { name: "estuary", label: "Estuary" }
    ]

    SharedVenuesModel { id: sharedModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        OutlinedTextField {
            id: search
            objectName: "shared_venues_search"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            placeholderText: "Search shared venues..."
            leadingIconName: "search"
            // The clear button shows when the search in force has text (the tab is rebuilt on
            // results, not on each key stroke).
            clearable: sharedModel.searchText !== ""
            onAccepted: sharedModel.submit(text)
            onCleared: { text = ""; sharedModel.clear() }
            Component.onCompleted: text = sharedModel.searchText
        }

        Flickable {
            id: chipScroller
            FocusInView { flickable: chipScroller }
            Layout.fillWidth: true
            Layout.preferredHeight: chips.implicitHeight
            contentWidth: chips.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            SidewaysWheel {}
            Row {
                id: chips
                x: 16
                spacing: 8
                VenueFilterChip {
                    objectName: "shared_filter_all"
                    text: "All"
                    selected: sharedModel.typeFilter === ""
                    onChosen: sharedModel.chooseType("")
                }
                Repeater {
                    model: body.types
                    VenueFilterChip {
                        required property var modelData
                        objectName: "shared_filter_" + modelData.name
                        text: modelData.label
                        selected: sharedModel.typeFilter === modelData.name
                        onChosen: sharedModel.chooseType(modelData.name)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "shared_venues_loading"
                anchors.centerIn: parent
                visible: sharedModel.status === "loading"
                running: visible
            }
            Column {
                objectName: "shared_venues_error"
                anchors.centerIn: parent
                visible: sharedModel.status === "error"
                spacing: 12
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "cloud_off"; size: 48; color: Theme.onSurfaceVariant }
                PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "Could not connect to server" }
                KitButton {
                    objectName: "shared_venues_retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "tonal"
                    text: "Retry"
                    onClicked: sharedModel.retry()
                }
            }
            Column {
                objectName: "shared_venues_empty"
                anchors.centerIn: parent
                visible: sharedModel.status === "empty"
                spacing: 12
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "search_off"; size: 48; color: Theme.onSurfaceVariant }
                PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No shared venues found" }
            }
            ColumnLayout {
                anchors.fill: parent
                visible: sharedModel.status === "results"
                spacing: 4
                PlainLabel {
                    objectName: "shared_venues_total"
                    Layout.leftMargin: 16
                    text: sharedModel.totalText
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                }
                ListView {
                    id: list
                    objectName: "shared_venues_list"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 4
                    model: sharedModel.results
                    delegate: SharedVenueTile {
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        venue: modelData
                        onClicked: sharedModel.openVenue(index)
                    }
                    ScrollBar.vertical: ScrollBar {}
                }
                RowLayout {
                    objectName: "shared_venues_pages"
                    visible: sharedModel.totalPages > 1
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 8
                    spacing: 8
                    IconButton {
                        objectName: "shared_venues_previous"
                        iconName: "chevron_left"
                        enabled: sharedModel.page > 0
                        ToolTip.visible: hovered
                        ToolTip.text: "Previous page"
                        onClicked: sharedModel.previousPage()
                    }
                    PlainLabel { objectName: "shared_venues_page_text"; text: sharedModel.pageText }
                    IconButton {
                        objectName: "shared_venues_next"
                        iconName: "chevron_right"
                        enabled: sharedModel.page < sharedModel.totalPages - 1
                        ToolTip.visible: hovered
                        ToolTip.text: "Next page"
                        onClicked: sharedModel.nextPage()
                    }
                }
            }
        }
    }
}
