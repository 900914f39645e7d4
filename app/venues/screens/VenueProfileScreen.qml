import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The page of one library venue: its map with the boundary (or a 500 m circle), the catches made
// there and its points of interest; the tag and catch filters; its details and catch list. Pushed
// with {venue: VenueValue} (VenueProfile.open(venue) does it), or with {venueId, venueName}, which
// it finds in the library once; it shows that record for its life.
Page {
    id: page
    objectName: "venue_profile_screen"
    property var venue
    property string venueId: ""
    property string venueName: ""
    readonly property alias model: profile

    VenueProfileScreenModel {
        id: profile
        venue: page.venue ? page.venue : VenueProfile.find(page.venueId, page.venueName)
    }

    background: Rectangle { color: Theme.surface }
    focus: true
    Keys.onEscapePressed: AppNavigator.pop()

    readonly property var _months: ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

    // A chip whose selection follows the model: a click asks the model and the binding comes back.
    component BoundChip: KitChip {
        property bool selected: false
        checkable: true
        checked: selected
        onToggled: checked = Qt.binding(() => selected)
    }

    function fitVenueBounds() {
        if (profile.hasBoundary) map.controller.fitPoints(profile.boundaryPath, 24)
        else map.controller.move(profile.venueLatitude, profile.venueLongitude, 13)
    }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.surface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "venue_profile_back"
                iconName: "arrow_back"
                iconColor: Theme.onSurface
                ToolTip.visible: hovered
                ToolTip.text: "Back"
                ToolTip.delay: 500
                onClicked: AppNavigator.pop()
            }
            PlainLabel {
                objectName: "venue_profile_title"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: profile.venueName
                textStyle: "titleLarge"
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "venue_profile_suggest_edit"
                iconName: "edit_note"
                iconColor: Theme.onSurface
                ToolTip.visible: hovered
                ToolTip.text: "Suggest edit in portal"
                ToolTip.delay: 500
                onClicked: profile.suggestEdit()
            }
            IconButton {
                id: menuButton
                objectName: "venue_profile_menu"
                iconName: "more_vert"
                iconColor: Theme.onSurface
                ToolTip.visible: hovered && !venueMenu.visible
                ToolTip.text: "More"
                ToolTip.delay: 500
                onClicked: venueMenu.open()
                KitMenu {
                    id: venueMenu
                    objectName: "venue_profile_menu_popup"
                    y: menuButton.height
                    x: menuButton.width - width
                    // A closing menu leaves the keys with the window, where no page hears them;
                    // they go back to the button, unless a dialog the entry opened holds them.
                    onClosed: {
                        const holder = page.Window.activeFocusItem
                        if (!holder || holder === page.Window.contentItem) menuButton.forceActiveFocus(Qt.PopupFocusReason)
                    }
                    KitMenuItem {
                        objectName: "venue_menu_toggle_hidden"
                        text: profile.hidden ? "Show Venue" : "Hide Venue"
                        iconName: profile.hidden ? "visibility" : "visibility_off"
                        onTriggered: profile.chooseMenu("toggle_hidden")
                    }
                    KitMenuItem {
                        objectName: "venue_menu_delete"
                        text: "Remove from library"
                        iconName: "delete"
                        destructive: true
                        onTriggered: profile.chooseMenu("delete")
                    }
                }
            }
        }
    }

    Column {
        id: body
        anchors.fill: parent

        // Map and details share what the banner and the filters leave: three parts to two.
        readonly property real _shared: Math.max(0, height - banner.height - filters.height)

        Rectangle {
            id: banner
            objectName: "venue_update_banner"
            width: parent.width
            visible: profile.updateAvailable
            height: visible ? 48 : 0
            color: Theme.primaryContainer
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 12
                Icon { name: "update"; size: 18; color: Theme.onPrimaryContainer }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "A newer version of this venue is available"
                    color: Theme.onPrimaryContainer
                    elide: Text.ElideRight
                }
                BusyIndicator {
                    objectName: "venue_update_progress"
                    visible: profile.updating
                    running: visible
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    padding: 0
                }
                KitButton {
                    objectName: "venue_update_button"
                    visible: !profile.updating
                    kind: "text"
                    text: "Update"
                    onClicked: profile.applyUpdate()
                }
            }
        }

        Item {
            id: mapSection
            width: parent.width
            height: body._shared * 3 / 5
            clip: true

            SlippyMap {
                id: map
                objectName: "venue_map"
                anchors.fill: parent
                initialLatitude: profile.initialLatitude
                initialLongitude: profile.initialLongitude
                initialZoom: profile.initialZoom
                tilesEnabled: profile.mapTilesEnabled
                backgroundColor: Theme.surfaceContainerHighest
                onTapped: (latitude, longitude) => profile.mapTapped(latitude, longitude)

                MapCircle {
                    objectName: "venue_overlay_circle"
                    visible: profile.boundaryShown && profile.overlayKind === "circle"
                    latitude: profile.venueLatitude
                    longitude: profile.venueLongitude
                    radiusMetres: 500
                    fillColor: Qt.rgba(1, 0, 0, 40 / 255)
                    borderColor: "red"
                    borderWidth: 2
                }
                MapPolygon {
                    objectName: "venue_overlay_polygon"
                    visible: profile.boundaryShown && profile.overlayKind === "polygon"
                    path: visible ? profile.boundaryPath : []
                    fillColor: Qt.rgba(1, 0, 0, 40 / 255)
                    borderColor: "red"
                    borderWidth: 2
                }
                MapPolyline {
                    objectName: "venue_overlay_line"
                    visible: profile.boundaryShown && profile.overlayKind === "line"
                    path: visible ? profile.boundaryPath : []
                    lineColor: "red"
                    lineWidth: 3
                }
                Repeater {
                    model: profile.catches
                    MapMarker {
                        required property int index
                        required property string catchId
                        required latitude
                        required longitude
                        objectName: "venue_catch_marker_" + catchId
                        width: 18
                        height: 18
                        onTapped: profile.openCatchGallery(index)
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "#2196F3"
                            border.width: 1
                            border.color: "white"
                            Icon { anchors.centerIn: parent; name: "phishing"; size: 9; color: "white" }
                        }
                    }
                }
                Repeater {
                    model: profile.pois
                    MapMarker {
                        required property string poiId
                        required latitude
                        required longitude
                        required property string iconName
                        required property color iconColor
                        objectName: "venue_poi_marker_" + poiId
                        width: 36
                        height: 36
                        onTapped: profile.showPoiDetails(poiId)
                        Icon { anchors.centerIn: parent; name: iconName; size: 32; color: iconColor }
                    }
                }
            }

            Rectangle {
                objectName: "venue_pin_banner"
                visible: profile.pinPlacing
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                height: 40
                radius: 8
                color: Theme.primaryContainer
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 3
                    anchors.bottomMargin: -3
                    radius: parent.radius
                    color: Theme.withAlpha(Theme.shadow, 0.25)
                }
                PlainLabel {
                    anchors.centerIn: parent
                    text: "Tap the map to place a pin"
                    color: Theme.onPrimaryContainer
                    font.weight: Font.Medium
                }
            }

            Rectangle {
                objectName: "venue_fetch_boundary"
                visible: !profile.hasBoundary
                anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
                width: fetchRow.implicitWidth + 24
                height: 36
                radius: 12
                color: Theme.surfaceContainerHighest
                activeFocusOnTab: visible
                border.width: activeFocus ? 2 : 0
                border.color: Theme.primary
                Keys.onReturnPressed: profile.suggestEdit()
                Keys.onSpacePressed: profile.suggestEdit()
                Row {
                    id: fetchRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { name: "open_in_new"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: "Add boundary in portal"; textStyle: "labelLarge"; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: profile.suggestEdit()
                }
            }

            Column {
                anchors { right: parent.right; bottom: parent.bottom; margins: 12 }
                spacing: 0
                MapControlButton {
                    objectName: "venue_boundary_toggle"
                    visible: profile.hasBoundary
                    iconName: profile.boundaryShown ? "layers" : "layers_clear"
                    ToolTip.visible: hovered
                    ToolTip.text: profile.boundaryShown ? "Hide boundary" : "Show boundary"
                    ToolTip.delay: 500
                    onPressedAction: () => profile.toggleBoundary()
                }
                Item { width: 1; height: profile.hasBoundary ? 8 : 0 }
                MapControlButton {
                    objectName: "venue_pin_toggle"
                    iconName: profile.pinPlacing ? "close" : "add_location"
                    ToolTip.visible: hovered
                    ToolTip.text: profile.pinPlacing ? "Stop placing a pin" : "Place a pin"
                    ToolTip.delay: 500
                    onPressedAction: () => profile.togglePinPlacing()
                }
                Item { width: 1; height: 8 }
                MapZoomControls { mapController: map.controller }
                Item { width: 1; height: 8 }
                MapControlButton {
                    objectName: "venue_fit_bounds"
                    iconName: "my_location"
                    ToolTip.visible: hovered
                    ToolTip.text: "Show the whole venue"
                    ToolTip.delay: 500
                    onPressedAction: () => page.fitVenueBounds()
                }
            }
        }

        Column {
            id: filters
            objectName: "venue_filter_section"
            x: 8
            width: parent.width - 16

            ListView {
                objectName: "venue_poi_tag_row"
                visible: profile.poiTags.length > 0
                width: parent.width
                height: visible ? 48 : 0
                orientation: ListView.Horizontal
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: profile.poiTags
                SidewaysWheel {}
                delegate: Item {
                    required property var modelData
                    width: tagChip.width + 8
                    height: 48
                    BoundChip {
                        id: tagChip
                        objectName: "poi_tag_" + modelData.tag
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        iconName: modelData.icon
                        iconColor: modelData.color
                        showCheckmark: false
                        selected: profile.selectedPoiTags.indexOf(modelData.tag) >= 0
                        onClicked: profile.setTagSelected(modelData.tag, !selected)
                    }
                }
            }

            ListView {
                objectName: "venue_month_row"
                width: parent.width
                height: 48
                orientation: ListView.Horizontal
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: 13
                SidewaysWheel {}
                delegate: Item {
                    required property int index
                    width: monthChip.width + 8
                    height: 48
                    BoundChip {
                        id: monthChip
                        objectName: index === 0 ? "venue_month_all" : "venue_month_" + index
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: index === 0 ? "All" : page._months[index - 1]
                        selected: profile.monthFilter === index
                        onClicked: profile.setMonthFilter(index)
                    }
                }
            }

            RowLayout {
                objectName: "venue_dropdown_row"
                visible: profile.speciesOptions.length > 0 || profile.methodOptions.length > 0
                width: parent.width
                height: visible ? implicitHeight + 4 : 0
                spacing: 8
                VenueMenu {
                    objectName: "venue_catch_species_dropdown"
                    visible: profile.speciesOptions.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.preferredWidth: 1
                    label: "Species"
                    allLabel: "All Species"
                    entries: profile.speciesOptions
                    current: profile.speciesFilter === "" ? undefined : profile.speciesFilter
                    onPicked: value => profile.setSpeciesFilter(value === undefined ? null : value)
                }
                VenueMenu {
                    objectName: "venue_catch_method_dropdown"
                    visible: profile.methodOptions.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.preferredWidth: 1
                    label: "Method"
                    allLabel: "All Methods"
                    entries: profile.methodOptions
                    current: profile.methodFilter === "" ? undefined : profile.methodFilter
                    onPicked: value => profile.setMethodFilter(value === undefined ? null : value)
                }
            }

            Row {
                objectName: "venue_sort_row"
                topPadding: 4
                bottomPadding: 4
                height: 40
                spacing: 8
                x: 4
                BoundChip {
                    objectName: "venue_sort_recent"
                    text: "Most Recent"
                    selected: !profile.sortHeaviest
                    onClicked: profile.setSort("recent")
                }
                BoundChip {
                    objectName: "venue_sort_heaviest"
                    text: "Heaviest"
                    selected: profile.sortHeaviest
                    onClicked: profile.setSort("heaviest")
                }
                KitChip {
                    objectName: "venue_catch_clear_filters"
                    visible: profile.filterActive
                    text: "Clear"
                    iconName: "clear"
                    onClicked: profile.clearFilters()
                }
            }
        }

        Flickable {
            id: details
            FocusInView { flickable: details }
            objectName: "venue_details_section"
            width: parent.width
            height: body._shared * 2 / 5
            contentHeight: detailColumn.implicitHeight + 32 + 72
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: detailColumn
                x: 16
                y: 16
                width: details.width - 32
                spacing: 12

                // Plain positioners: wrapped text inside nested layouts misjudges its height.
                Row {
                    id: headerRow
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    spacing: 12
                    Icon {
                        name: profile.typeIcon
                        size: 28
                        color: profile.typeColor
                        y: 4
                    }
                    Column {
                        width: headerRow.width - 40
                        spacing: 2
                        PlainLabel {
                            objectName: "venue_profile_name"
                            width: parent.width
                            text: profile.venueName
                            textStyle: "headlineSmall"
                            wrapMode: Text.Wrap
                        }
                        PlainLabel {
                            objectName: "venue_profile_subtitle"
                            width: parent.width
                            text: profile.subtitleText
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                        Item {
                            visible: badge.visible
                            width: 1
                            height: 4
                        }
                        Rectangle {
                            id: badge
                            objectName: "venue_profile_badge"
                            readonly property bool published: profile.badgeText === "Published"
                            visible: profile.badgeText !== ""
                            width: badgeLabel.implicitWidth + 16
                            height: badgeLabel.implicitHeight + 4
                            radius: 4
                            color: published ? "#E8F5E9" : "#FFF3E0"
                            border.width: 1
                            border.color: published ? "#81C784" : "#FFB74D"
                            PlainLabel {
                                id: badgeLabel
                                anchors.centerIn: parent
                                text: profile.badgeText
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: parent.published ? "#2E7D32" : "#EF6C00"
                            }
                        }
                    }
                }

                PlainLabel {
                    objectName: "venue_profile_description"
                    Layout.fillWidth: true
                    text: profile.description
                    textStyle: "bodyLarge"
                    wrapMode: Text.Wrap
                }

                PlainLabel { Layout.fillWidth: true; text: "Fish Species"; textStyle: "titleMedium" }
                Flow {
                    objectName: "venue_profile_species"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: profile.fishSpecies
                        Rectangle {
                            implicitWidth: speciesLabel.implicitWidth + 24
                            implicitHeight: 32
                            radius: 8
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.outlineVariant
                            PlainLabel {
                                id: speciesLabel
                                anchors.centerIn: parent
                                text: modelData
                                textStyle: "labelLarge"
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }

                PlainLabel { Layout.fillWidth: true; text: "Catches Nearby"; textStyle: "titleMedium" }
                PlainLabel {
                    objectName: "venue_catches_empty"
                    Layout.fillWidth: true
                    visible: profile.catchCount === 0
                    text: profile.emptyText
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: profile.catches
                    CatchListTile {
                        id: catchRow
                        required index
                        required catchItem
                        objectName: "venue_catch_" + catchRow.catchId
                        Layout.fillWidth: true
                        catches: profile.catchValues
                        showEdit: true
                        showDelete: true
                        onEditClicked: profile.editCatch(catchRow.catchId)
                        onDeleteClicked: profile.deleteCatch(catchRow.catchId)
                    }
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "venue_profile_add_photo"
        iconName: "add_a_photo"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        ToolTip.visible: hovered
        ToolTip.text: "Add photos"
        ToolTip.delay: 500
        onClicked: profile.addPhoto()
    }
}
