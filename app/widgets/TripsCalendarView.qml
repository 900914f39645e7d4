import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The trips screen's calendar view: the calendar with navigation and statistics, and the list
// of the month's days (or of the day picked); side by side in expanded windows, else stacked.
Item {
    id: view
    // The FishingTripsScreenModel.
    property var model: null
    property bool expanded: false

    Component {
        id: filteredChip
        Item {
            implicitHeight: 40
            KitChip {
                objectName: "trips_calendar_filtered"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                iconName: "filter_list"
                text: "Filtered"
                focusPolicy: Qt.NoFocus
            }
        }
    }

    Component {
        id: calendarPart
        Flickable {
            id: calendarScroller
            FocusInView { flickable: calendarScroller }
            contentHeight: calendar.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            FishingCalendar {
                id: calendar
                objectName: "trips_calendar"
                x: 12
                y: 8
                width: parent.width - 24
                year: view.model.year
                month: view.model.month
                tripsByDay: view.model.calendarTrips
                selectedDate: view.model.selectedDate
                showNavigation: true
                showStats: true
                footer: view.model.filterActive ? filteredChip : null
                onDaySelected: day => view.model.calendarDaySelected(day)
                onCalendarYearChanged: y => view.model.calendarYearChanged(y)
                onCalendarMonthChanged: m => view.model.calendarMonthChanged(m)
                onSelectionChanged: day => view.model.calendarSelectionChanged(day)
            }
        }
    }

    Component {
        id: listPart
        ColumnLayout {
            spacing: 4
            Item {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                implicitHeight: 44
                PlainLabel {
                    objectName: "trips_calendar_header"
                    anchors.left: parent.left
                    anchors.right: showAll.visible ? showAll.left : parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.model.listHeader
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                }
                KitButton {
                    id: showAll
                    objectName: "trips_calendar_show_all"
                    visible: view.model.selectedDate !== null && view.model.selectedDate !== undefined
                    kind: "text"
                    text: "Show all"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: view.model.showAll()
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    id: list
                    objectName: "trips_calendar_list"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    visible: count > 0
                    clip: true
                    spacing: 8
                    model: view.model.calendarCards
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: CalendarTripCard {
                        objectName: "calendar_trip_card_" + index
                        width: list.width
                        dateText: model.dateDay
                        venueName: model.venueName
                        catchLabel: model.catchLabel
                        species: model.species
                        onClicked: view.model.openCalendarTrip(index)
                    }
                }
                PlainLabel {
                    objectName: "trips_calendar_empty"
                    visible: list.count === 0
                    anchors.centerIn: parent
                    text: view.model.listEmptyText
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    // Expanded: calendar and list side by side (3 to 2).
    RowLayout {
        visible: view.expanded
        anchors.fill: parent
        spacing: 0
        Loader {
            active: view.expanded
            Layout.fillHeight: true
            Layout.preferredWidth: (view.width - 1) * 3 / 5
            sourceComponent: calendarPart
        }
        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.outlineVariant }
        Loader {
            active: view.expanded
            Layout.fillHeight: true
            Layout.fillWidth: true
            sourceComponent: listPart
        }
    }
    // Compact and medium: the calendar above the list.
    ColumnLayout {
        visible: !view.expanded
        anchors.fill: parent
        spacing: 0
        Loader {
            id: stackedCalendar
            active: !view.expanded
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(item ? item.contentHeight : 0, view.height * 0.62)
            sourceComponent: calendarPart
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
        Loader {
            active: !view.expanded
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: listPart
        }
    }
}
