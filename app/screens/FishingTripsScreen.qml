import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The Catches tab: the fishing days as a grid of photo cards with search and filters, or as a
// month calendar with the list of its days.
Page {
    id: screen
    // The width of the window the page is shown in.
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property int windowSize: WindowSize.of(windowWidth)
    readonly property alias model: screenModel
    // The shell builds every tab at start; the grid makes its cards once the tab is first shown,
    // and keeps them from then on (also when the tab was built while shown).
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true
    Component.onCompleted: if (visible) shownOnce = true

    background: Rectangle { color: Theme.surface }

    // Opened with the mouse, the page holds the keys itself: an arrow hands them to the grid,
    // whose ring then marks the card the next arrows move and Enter opens.
    Keys.onPressed: (event) => {
        if (Window.activeFocusItem !== screen || !grid.visible || grid.count === 0) return
        if (![Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down].includes(event.key)) return
        grid.forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }

    FishingTripsScreenModel { id: screenModel }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.surface
        PlainLabel {
            objectName: "page_title"
            text: "Fishing Trips"
            textStyle: "titleLarge"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        Row {
            visible: screenModel.hasTrips
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            IconButton {
                objectName: "trips_calendar_toggle"
                iconName: screenModel.showCalendar ? "grid_view" : "calendar_month"
                ToolTip.visible: hovered
                ToolTip.text: screenModel.showCalendar ? "Grid view" : "Calendar view"
                onClicked: screenModel.toggleView()
            }
            IconButton {
                objectName: "trips_species_stats"
                iconName: "bar_chart"
                ToolTip.visible: hovered
                ToolTip.text: "Species stats"
                onClicked: screenModel.openSpeciesStats()
            }
            IconButton {
                objectName: "trips_no_venue"
                visible: screenModel.noVenueCount > 0
                iconName: "location_off"
                ToolTip.visible: hovered
                ToolTip.text: screenModel.noVenueCount + " trips without venue"
                onClicked: screenModel.openNoVenueTrips()
                Rectangle {
                    objectName: "trips_no_venue_badge"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    width: Math.max(16, badgeText.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: Theme.error
                    PlainLabel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: screenModel.noVenueCount
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        color: Theme.onError
                    }
                }
            }
            IconButton {
                objectName: "trips_filter_toggle"
                iconName: "filter_list"
                ToolTip.visible: hovered
                ToolTip.text: "Filters"
                onClicked: screenModel.showFilterSheet()
                Rectangle {
                    objectName: "trips_filter_dot"
                    visible: screenModel.filterActive
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.primary
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                }
            }
        }
    }

    // No fishing days at all.
    Column {
        objectName: "trips_empty"
        visible: !screenModel.hasTrips
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        spacing: 8
        Icon { name: "phishing"; size: 64; color: Theme.onSurfaceVariant; anchors.horizontalCenter: parent.horizontalCenter }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No trips yet"
            textStyle: "titleLarge"
        }
        PlainLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Import photos to create your first catch"
            color: Theme.onSurfaceVariant
        }
    }

    ColumnLayout {
        visible: screenModel.hasTrips
        anchors.fill: parent
        spacing: 8

        OutlinedTextField {
            id: search
            objectName: "trips_search_field"
            visible: !screenModel.showCalendar
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: "Search trips..."
            leadingIconName: "search"
            rightPadding: 56
            text: screenModel.searchQuery
            onTextEdited: screenModel.searchQuery = text
            IconButton {
                objectName: "trips_search_clear"
                visible: screenModel.searchQuery !== ""
                iconName: "clear"
                x: search.width - width - 8
                y: (search.fieldHeight - height) / 2
                ToolTip.visible: hovered
                ToolTip.text: "Clear search"
                onClicked: screenModel.clearSearch()
            }
        }

        Flow {
            objectName: "trips_active_chips"
            visible: !screenModel.showCalendar && screenModel.filterActive
                     && (screenModel.yearChip !== "" || screenModel.venueFilter !== undefined && screenModel.venueFilter !== null
                         || screenModel.speciesFilter !== undefined && screenModel.speciesFilter !== null)
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            DeletableChip {
                objectName: "trips_chip_year"
                visible: screenModel.yearChip !== ""
                text: screenModel.yearChip
                onDeleteClicked: screenModel.setYearFilter(null)
            }
            DeletableChip {
                objectName: "trips_chip_venue"
                visible: screenModel.venueFilter !== undefined && screenModel.venueFilter !== null
                text: screenModel.venueChip
                onDeleteClicked: screenModel.setVenueFilter(null)
            }
            DeletableChip {
                objectName: "trips_chip_species"
                visible: screenModel.speciesFilter !== undefined && screenModel.speciesFilter !== null
                text: screenModel.speciesChip
                onDeleteClicked: screenModel.setSpeciesFilter(null)
            }
        }

        // The grid, or the empty-result view.
        Item {
            visible: !screenModel.showCalendar
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A table of `columns` cells a row: it keeps a pool of cards and hands them the rows
            // that scroll in (this Qt's grid view makes and destroys a card for every day that
            // passes, and the scroll of a long log stalls on that work).
            TableView {
                id: grid
                objectName: "trips_grid"
                readonly property int columns: WindowSize.responsiveColumns(screen.windowWidth, 2, 3, 5)
                // A cell's share of the width and height, a card and its gutter of 4 pixels a side.
                readonly property real cellWidth: width / columns
                readonly property real cellHeight: cellWidth / 1.1
                readonly property int count: cells.count
                // The card the arrow keys move and Enter opens.
                property int currentIndex: 0
                readonly property Item highlightItem: currentRing

                // The card at a position of the list, while it is on screen; else null.
                function itemAtIndex(index) {
                    return index >= 0 && index < count ? itemAtCell(Qt.point(index % columns, Math.floor(index / columns))) : null
                }
                // As a grid view moves its current card: across rows sideways, by whole rows up
                // and down, never past the first or the last card.
                function moveCurrent(step) {
                    const next = currentIndex + step
                    if (next < 0 || next >= count) return
                    currentIndex = next
                    // The card's row in sight at once, with its gutter: the least scroll that shows it.
                    const top = Math.floor(next / columns) * cellHeight - topMargin
                    const bottom = top + cellHeight
                    if (top < contentY)
                        contentY = Math.max(-topMargin, top)
                    else if (bottom > contentY + height)
                        contentY = Math.min(contentHeight + bottomMargin - height, bottom - height)
                }

                visible: screenModel.emptyKind === ""
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                clip: true
                model: TripCardGridModel {
                    id: cells
                    source: screen.shownOnce ? screenModel.grid : null
                    columns: grid.columns
                }
                // Another list of days starts again at its first card.
                Connections {
                    target: screenModel.grid
                    function onModelReset() { grid.currentIndex = 0 }
                }
                // The gutters lie between the cards and around them, so only a card takes a click.
                columnSpacing: 8
                rowSpacing: 8
                leftMargin: 4
                rightMargin: 4
                topMargin: 4
                bottomMargin: 4
                // No cells before the view has its width: a size of 0 hides a row or column, where
                // a negative one would ask the cards for a size of their own.
                columnWidthProvider: function() { return Math.max(0, grid.cellWidth - 8) }
                rowHeightProvider: function() { return Math.max(0, grid.cellHeight - 8) }
                onCellWidthChanged: forceLayout()
                flickableDirection: Flickable.VerticalFlick
                keyNavigationEnabled: false
                pointerNavigationEnabled: false
                reuseItems: true
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: TripCard {
                    required property int row
                    required property int column
                    // The last row's cells past the last card stay empty.
                    visible: key !== ""
                    onClicked: screenModel.openGridTrip(cells.cardIndex(row, column))
                }

                // The current card's ring while the grid has the keys.
                Item {
                    id: currentRing
                    parent: grid.contentItem
                    z: 2
                    visible: grid.count > 0
                    x: grid.currentIndex % grid.columns * grid.cellWidth
                    y: Math.floor(grid.currentIndex / grid.columns) * grid.cellHeight
                    width: grid.cellWidth - 8
                    height: grid.cellHeight - 8
                    FocusRing {
                        control: grid
                        shapeRadius: 12
                        inset: true
                    }
                }
                Keys.onLeftPressed: moveCurrent(-1)
                Keys.onRightPressed: moveCurrent(1)
                Keys.onUpPressed: moveCurrent(-columns)
                Keys.onDownPressed: moveCurrent(columns)
                Keys.onReturnPressed: screenModel.openGridTrip(currentIndex)
                Keys.onEnterPressed: screenModel.openGridTrip(currentIndex)
                Keys.onSpacePressed: screenModel.openGridTrip(currentIndex)
            }

            Column {
                objectName: "trips_no_results"
                visible: screenModel.emptyKind !== ""
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: screenModel.emptyKind === "search" ? "search_off" : "filter_list"
                    size: 48
                    color: Theme.onSurfaceVariant
                }
                PlainLabel {
                    objectName: "trips_no_results_text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: screenModel.emptyText
                    textStyle: "titleMedium"
                }
                KitButton {
                    objectName: "trips_clear_search"
                    visible: screenModel.emptyKind === "search"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "text"
                    text: "Clear search"
                    onClicked: screenModel.clearSearch()
                }
                KitButton {
                    objectName: "trips_clear_filters"
                    visible: screenModel.emptyKind === "filters" && screenModel.filterActive
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "text"
                    text: "Clear all filters"
                    onClicked: screenModel.clearAllFilters()
                }
            }
        }

        Loader {
            objectName: "trips_calendar_loader"
            active: screenModel.showCalendar
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: TripsCalendarView {
                model: screenModel
                expanded: screen.windowSize === WindowSize.Expanded
            }
        }
    }
}
