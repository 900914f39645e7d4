import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The fishing calendar: a month grid (Monday first) whose days are tinted by their catch count,
// or the week list; optional navigation row and statistics bar. What it shows and how it moves is
// FishingCalendarModel's; the signals below reach the calendar's user in the order year, month,
// selection.
Column {
    id: calendar
    property int year: 2000
    property int month: 1
    // A month of fishing days (a view-model's calendar value).
    property var tripsByDay: null
    // A day or null.
    property var selectedDate: null
    property bool showNavigation: false
    property bool showStats: false
    property Component footer: null
    readonly property alias model: calendarModel

    signal daySelected(var day)
    signal calendarYearChanged(int year)
    signal calendarMonthChanged(int month)
    signal selectionChanged(var day)

    spacing: 0

    FishingCalendarModel {
        id: calendarModel
        year: calendar.year
        month: calendar.month
        showNavigation: calendar.showNavigation
        tripsByDay: calendar.tripsByDay
        selectedDate: calendar.selectedDate
        onDaySelected: day => calendar.daySelected(day)
        onCalendarYearChanged: y => calendar.calendarYearChanged(y)
        onCalendarMonthChanged: m => calendar.calendarMonthChanged(m)
        onSelectionChanged: day => calendar.selectionChanged(day)
    }

    // Navigation row.
    Item {
        visible: calendar.showNavigation
        width: calendar.width
        height: visible ? 48 : 0
        IconButton {
            id: prev
            objectName: "calendar_prev"
            iconName: "chevron_left"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: calendarModel.weekView ? "Previous week" : "Previous month"
            onClicked: calendarModel.previous()
        }
        // The month's title opens the month picker: by a click, or by Enter or Space once Tab
        // reached it (a long press goes to today). The week's title is a plain text.
        T.AbstractButton {
            id: title
            objectName: "calendar_title"
            readonly property bool opensPicker: !calendarModel.weekView
            anchors.left: prev.right
            anchors.right: toggle.left
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 40
            focusPolicy: opensPicker ? Qt.StrongFocus : Qt.NoFocus
            hoverEnabled: opensPicker
            EnterPress.enabled: opensPicker
            text: calendarModel.title
            contentItem: PlainLabel {
                text: title.text
                textStyle: "titleLarge"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: 8
                color: Theme.onSurface
                opacity: !title.opensPicker ? 0 : title.pressed ? 0.12 : title.hovered || title.visualFocus ? 0.08 : 0
            }
            FocusRing { shapeRadius: 8 }
            onClicked: if (opensPicker) calendarModel.openPicker()
            onPressAndHold: calendarModel.goToToday()
            HoverHandler { cursorShape: title.opensPicker ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
        IconButton {
            id: toggle
            objectName: "calendar_view_toggle"
            iconName: calendarModel.weekView ? "calendar_view_month" : "view_week"
            anchors.right: next.left
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: calendarModel.weekView ? "Month view" : "Week view"
            onClicked: calendarModel.toggleView()
        }
        IconButton {
            id: next
            objectName: "calendar_next"
            iconName: "chevron_right"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: calendarModel.weekView ? "Next week" : "Next month"
            onClicked: calendarModel.next()
        }
    }

    FishingWeekView {
        objectName: "calendar_week"
        visible: calendarModel.weekView
        width: calendar.width
        rows: calendarModel.weekRows
        onDaySelected: day => calendarModel.tapDay(day)
    }

    // Month grid.
    Row {
        visible: !calendarModel.weekView
        width: calendar.width
        Repeater {
            model: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
            PlainLabel {
                width: calendar.width / 7
                height: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData
                textStyle: "labelMedium"
                color: Theme.onSurfaceVariant
            }
        }
    }
    Grid {
        objectName: "calendar_grid"
        visible: !calendarModel.weekView
        columns: 7
        width: calendar.width
        Repeater {
            model: calendarModel.cellList
            Item {
                id: position
                readonly property var cell: model.cell
                width: calendar.width / 7
                height: 76
                Rectangle {
                    id: dayCell
                    objectName: cell.day > 0 ? "calendar_day_" + cell.day : ""
                    visible: cell.day > 0
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 8
                    readonly property bool hovered: hover.hovered
                    color: cell.hasTrip ? cell.color
                                        : hovered ? Theme.surfaceContainerHighest : "transparent"
                    border.width: cell.selected ? 2 : cell.today ? 1 : 0
                    border.color: cell.selected ? Theme.primary : Theme.withAlpha(Theme.primary, 120 / 255)
                    Behavior on color { ColorAnimation { duration: 150 } }
                    Behavior on border.width { NumberAnimation { duration: 150 } }

                    Rectangle {
                        visible: (cell.initial || "") !== ""
                        width: 14
                        height: 14
                        radius: 7
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 3
                        color: Theme.primaryContainer
                        PlainLabel {
                            anchors.centerIn: parent
                            text: cell.initial || ""
                            font.pixelSize: 8
                            font.weight: Font.Bold
                            color: Theme.onPrimaryContainer
                        }
                    }
                    Column {
                        anchors.centerIn: parent
                        PlainLabel {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.day
                            font.weight: cell.today || cell.hasTrip ? Font.Bold : Font.Normal
                            color: cell.today ? Theme.primary : cell.hasTrip ? Theme.onSurface : Theme.onSurfaceVariant
                        }
                        PlainLabel {
                            visible: cell.hasTrip === true
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.catches || 0
                            textStyle: "labelSmall"
                            font.weight: Font.DemiBold
                            color: Theme.onSurfaceVariant
                        }
                        PlainLabel {
                            visible: (cell.weatherIcon || "") !== ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.weatherIcon || ""
                            font.pixelSize: 10
                        }
                    }
                    HoverHandler { id: hover }
                    TapHandler { onTapped: calendarModel.tapDay(cell.date) }
                }
            }
        }
    }

    Item { visible: calendar.showStats; width: 1; height: visible ? 16 : 0 }
    Rectangle {
        objectName: "calendar_stats_bar"
        visible: calendar.showStats
        width: calendar.width
        height: visible ? stats.implicitHeight + 24 : 0
        radius: 12
        color: Theme.surfaceContainerHighest
        Row {
            id: stats
            anchors.centerIn: parent
            width: parent.width
            CalendarStatItem {
                objectName: "calendar_stat_sessions"
                width: parent.width / 3
                iconName: "calendar_today"
                value: calendarModel.sessions
                label: "Sessions"
            }
            CalendarStatItem {
                objectName: "calendar_stat_catches"
                width: parent.width / 3
                iconName: "set_meal"
                value: calendarModel.catches
                label: "Catches"
            }
            CalendarStatItem {
                objectName: "calendar_stat_species"
                width: parent.width / 3
                iconName: "pets"
                value: calendarModel.species
                label: "Species"
            }
        }
    }
    Loader {
        active: calendar.footer !== null
        sourceComponent: calendar.footer
        width: calendar.width
    }
}
