import QtQuick
import QtQuick.Controls
import Tarnwick

// The trips screen's filter sheet: a header with "Clear all" (which also closes the sheet) above
// the filter panel, a row of single-choice chips per kind of filter.
Column {
    id: sheet
    // The FishingTripsScreenModel whose holders the chips set.
    property var model: null
    signal done(var value)

    spacing: 12
    padding: 16
    bottomPadding: 24

    component FilterRow: Row {
        id: filterRow
        property string label: ""
        property var values: []
        property var current: null
        signal chosen(var value)
        width: sheet.width - sheet.leftPadding - sheet.rightPadding
        spacing: 8
        PlainLabel {
            width: 64
            text: filterRow.label
            textStyle: "labelLarge"
            color: Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Flickable {
            id: chipScroller
            FocusInView { flickable: chipScroller }
            width: parent.width - 72
            height: 40
            contentWidth: chips.implicitWidth
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
            SidewaysWheel {}
            Row {
                id: chips
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: filterRow.values
                    FilterChip {
                        objectName: "trips_filter_" + filterRow.label.toLowerCase() + "_" + modelData
                        text: String(modelData)
                        readonly property bool chosenNow: filterRow.current !== null && filterRow.current !== undefined
                                                          && filterRow.current === modelData
                        checked: chosenNow
                        onClicked: {
                            // The holder decides what is selected: the chip follows it again.
                            const value = chosenNow ? null : modelData
                            checked = Qt.binding(function() { return chosenNow })
                            filterRow.chosen(value)
                        }
                    }
                }
            }
        }
    }

    Item {
        width: sheet.width - sheet.leftPadding - sheet.rightPadding
        height: 40
        PlainLabel {
            text: "Filters"
            textStyle: "titleLarge"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }
        KitButton {
            objectName: "trips_filter_sheet_clear"
            kind: "text"
            text: "Clear all"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: {
                sheet.model.clearAllFilters()
                sheet.done(null)
            }
        }
    }
    KitChip {
        objectName: "trips_filter_clear_all"
        visible: sheet.model !== null && sheet.model.filterActive
        iconName: "clear"
        text: "Clear all"
        onClicked: sheet.model.clearAllFilters()
    }
    FilterRow {
        objectName: "trips_filter_year_row"
        visible: sheet.model !== null && sheet.model.years.length > 1
        label: "Year"
        values: sheet.model ? sheet.model.years : []
        current: sheet.model ? sheet.model.yearFilter : null
        onChosen: value => sheet.model.setYearFilter(value)
    }
    FilterRow {
        objectName: "trips_filter_venue_row"
        visible: sheet.model !== null && sheet.model.venueNames.length > 0
        label: "Venue"
        values: sheet.model ? sheet.model.venueNames : []
        current: sheet.model ? sheet.model.venueFilter : null
        onChosen: value => sheet.model.setVenueFilter(value)
    }
    FilterRow {
        objectName: "trips_filter_species_row"
        visible: sheet.model !== null && sheet.model.speciesNames.length > 0
        label: "Species"
        values: sheet.model ? sheet.model.speciesNames : []
        current: sheet.model ? sheet.model.speciesFilter : null
        onChosen: value => sheet.model.setSpeciesFilter(value)
    }
}
