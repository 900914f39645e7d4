import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The Venues tab: the angler's library ("My Venues": search, filters, the update and suggestion
// banners, a grid of venue cards with small maps) and the service's catalogue ("Catalog"), as two
// tabs in a narrow window and side by side above 840 pixels.
Page {
    id: screen
    objectName: "venues_screen"

    property int tabIndex: 0
    property bool showFilters: false
    property bool suggestionsDismissed: false
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property int widthClass: WindowSize.of(windowWidth)
    readonly property bool expanded: widthClass === WindowSize.Expanded
    readonly property int columns: widthClass === WindowSize.Compact ? 1 : (widthClass === WindowSize.Medium ? 2 : 3)
    readonly property bool showActions: tabIndex === 0 || expanded
    readonly property alias model: venuesModel
    readonly property var types: [
        { name: "lake", label: "Lake" }, { name: "river", label: "River" }, { name: "reservoir", label: "Reservoir" },
        { name: "canal", label: "Canal" }, { name: "estuary", label: "Estuary" }
    ]

    background: Rectangle { color: Theme.surface }

    VenuesScreenModel { id: venuesModel }

    header: Column {
        width: screen.width
        Rectangle {
            width: parent.width
            implicitHeight: 64
            color: Theme.surface
            PlainLabel {
                text: "Venues"
                textStyle: "titleLarge"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                visible: screen.showActions
                IconButton {
                    objectName: "venues_create"
                    iconName: "add"
                    ToolTip.visible: hovered
                    ToolTip.text: "Add venue via portal"
                    onClicked: venuesModel.addVenueViaPortal()
                }
                IconButton {
                    objectName: "venues_filter_toggle"
                    iconName: screen.showFilters ? "filter_list_off" : "filter_list"
                    ToolTip.visible: hovered
                    ToolTip.text: screen.showFilters ? "Hide filters" : "Show filters"
                    onClicked: screen.showFilters = !screen.showFilters
                    Rectangle {
                        objectName: "venues_filter_dot"
                        visible: venuesModel.hasActiveFilters
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.primary
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.topMargin: 8
                        anchors.rightMargin: 8
                    }
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "venues_tabs"
            visible: !screen.expanded
            height: visible ? implicitHeight : 0
            width: parent.width
            currentIndex: screen.tabIndex
            onCurrentIndexChanged: screen.tabIndex = currentIndex
            TabButton { objectName: "venues_tab_mine"; text: "My Venues" }
            TabButton { objectName: "venues_tab_catalog"; text: "Catalog" }
        }
    }

    // The search text is the global holder's; the field writes every change at once.
    Component {
        id: myVenuesComponent
        ColumnLayout {
            spacing: 8
            OutlinedTextField {
                id: searchField
                objectName: "venues_search_field"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                placeholderText: "Search venues..."
                leadingIconName: "search"
                text: venuesModel.searchText
                onTextEdited: venuesModel.searchText = text
                IconButton {
                    objectName: "venues_search_clear"
                    visible: venuesModel.searchText !== ""
                    iconName: "clear"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    ToolTip.visible: hovered
                    ToolTip.text: "Clear search"
                    onClicked: venuesModel.searchText = ""
                }
            }

            ColumnLayout {
                objectName: "venues_filter_panel"
                visible: screen.showFilters
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                Flickable {
                    id: chipScroller
                    FocusInView { flickable: chipScroller }
                    Layout.fillWidth: true
                    Layout.preferredHeight: chipRow.implicitHeight
                    contentWidth: chipRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    SidewaysWheel {}
                    Row {
                        id: chipRow
                        spacing: 8
                        VenueFilterChip {
                            objectName: "venue_filter_all"
                            text: "All"
                            selected: venuesModel.typeFilter === ""
                            onChosen: venuesModel.toggleType("")
                        }
                        Repeater {
                            model: screen.types
                            VenueFilterChip {
                                required property var modelData
                                objectName: "venue_filter_" + modelData.name
                                text: modelData.label
                                selected: venuesModel.typeFilter === modelData.name
                                onChosen: venuesModel.toggleType(modelData.name)
                            }
                        }
                    }
                }
                // The two switches on a line of their own, so neither is ever cut at the column's
                // edge by the sideways row of types above.
                Flow {
                    objectName: "venue_filter_switches"
                    Layout.fillWidth: true
                    spacing: 8
                    VenueFilterChip {
                        objectName: "venue_filter_with_catches"
                        text: "With catches"
                        selected: venuesModel.withCatches
                        onChosen: venuesModel.withCatches = !venuesModel.withCatches
                    }
                    VenueFilterChip {
                        objectName: "venue_filter_show_hidden"
                        text: "Show hidden"
                        selected: venuesModel.showHidden
                        onChosen: venuesModel.showHidden = !venuesModel.showHidden
                    }
                }
                VenueMenu {
                    objectName: "venue_region_dropdown"
                    Layout.fillWidth: true
                    label: "Region"
                    allLabel: "All Counties"
                    entries: venuesModel.regions
                    current: venuesModel.regionFilter
                    onPicked: value => venuesModel.setRegionFilter(value)
                }
                VenueMenu {
                    objectName: "venue_species_dropdown"
                    Layout.fillWidth: true
                    label: "Fish Species"
                    allLabel: "All Species"
                    entries: venuesModel.species
                    current: venuesModel.speciesFilter
                    onPicked: value => venuesModel.setSpeciesFilter(value)
                }
                KitChip {
                    objectName: "venue_clear_filters"
                    visible: venuesModel.hasActiveFilters
                    text: "Clear all filters"
                    iconName: "clear"
                    onClicked: venuesModel.clearAllFilters()
                }
            }

            PlainLabel {
                objectName: "venues_count"
                Layout.leftMargin: 16
                text: venuesModel.countText
                textStyle: "bodySmall"
                color: Theme.onSurfaceVariant
            }

            VenueBanners {
                Layout.fillWidth: true
                // As tall as the banners it shows: the grid takes the rest of the height.
                Layout.fillHeight: false
                model: venuesModel
                suggestionsDismissed: screen.suggestionsDismissed
                onDismissSuggestions: screen.suggestionsDismissed = true
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Column {
                    objectName: "venues_empty_filtered"
                    visible: venuesModel.count === 0 && venuesModel.hasActiveFilters
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "search_off"; size: 48; color: "grey" }
                    PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No venues match your filters." }
                    KitButton {
                        objectName: "venues_empty_clear"
                        anchors.horizontalCenter: parent.horizontalCenter
                        kind: "text"
                        text: "Clear all filters"
                        onClicked: venuesModel.clearAllFilters()
                    }
                }
                Column {
                    objectName: "venues_empty"
                    visible: venuesModel.count === 0 && !venuesModel.hasActiveFilters
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "location_off"; size: 64; color: "#BDBDBD" }
                    PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No venues downloaded"; textStyle: "titleLarge"; color: "grey" }
                    PlainLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Browse the Catalog tab to download venues"
                        color: "grey"
                    }
                }
                GridView {
                    id: grid
                    objectName: "venues_list"
                    visible: venuesModel.count > 0
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 4
                    anchors.topMargin: 8
                    cacheBuffer: 0
                    anchors.bottomMargin: 8
                    clip: true
                    // Each cell holds a card and 12 pixels of spacing to its right and below.
                    readonly property real cell: width / screen.columns - 12
                    cellWidth: width / screen.columns
                    cellHeight: cell / 1.4 + 12
                    model: venuesModel.venues
                    delegate: VenueMapCard {
                        required property int index
                        width: grid.cell
                        height: grid.cell / 1.4
                        tilesEnabled: venuesModel.mapTilesEnabled
                        onClicked: venuesModel.openVenue(index)
                    }
                    ScrollBar.vertical: ScrollBar {}
                }
            }
        }
    }

    // Narrow: one of the two tabs; wide: both panes, the library taking three fifths.
    StackLayout {
        objectName: "venues_tab_pages"
        visible: !screen.expanded
        anchors.fill: parent
        currentIndex: screen.tabIndex
        Loader { active: !screen.expanded && screen.tabIndex === 0; sourceComponent: myVenuesComponent }
        Loader { active: !screen.expanded; sourceComponent: Component { SharedVenuesBody {} } }
    }
    RowLayout {
        objectName: "venues_expanded"
        visible: screen.expanded
        anchors.fill: parent
        spacing: 0
        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: (screen.width - 1) * 3 / 5
            Layout.minimumWidth: (screen.width - 1) * 3 / 5
            Layout.maximumWidth: (screen.width - 1) * 3 / 5
            spacing: 0
            PlainLabel { text: "My Venues"; textStyle: "titleSmall"; leftPadding: 16; topPadding: 8; rightPadding: 16; bottomPadding: 4 }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: screen.expanded
                sourceComponent: myVenuesComponent
            }
        }
        Rectangle { Layout.fillHeight: true; width: 1; color: Theme.outlineVariant }
        ColumnLayout {
            Layout.fillHeight: true
            Layout.fillWidth: true
            spacing: 0
            PlainLabel { text: "Catalog"; textStyle: "titleSmall"; leftPadding: 16; topPadding: 8; rightPadding: 16; bottomPadding: 4 }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: screen.expanded
                sourceComponent: Component { SharedVenuesBody {} }
            }
        }
    }
}
