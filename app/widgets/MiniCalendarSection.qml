import QtQuick
import QtQuick.Controls
import Tarnwick

// The home page's small calendar: its own month header and a calendar of that month without
// navigation or statistics; a day with a trip opens the trip's page. Each section starts at the
// present month.
Column {
    id: section
    readonly property alias model: sectionModel
    spacing: 8

    MiniCalendarSectionModel { id: sectionModel }

    Item {
        width: section.width
        height: 36
        IconButton {
            id: prev
            objectName: "home_cal_prev"
            iconName: "chevron_left"
            iconSize: 20
            implicitWidth: 28
            implicitHeight: 28
            padding: 4
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Previous month"
            onClicked: sectionModel.prevMonth()
        }
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon { name: "calendar_month"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel {
                objectName: "home_cal_title"
                text: sectionModel.title
                textStyle: "titleSmall"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        IconButton {
            objectName: "home_cal_next"
            iconName: "chevron_right"
            iconSize: 20
            implicitWidth: 28
            implicitHeight: 28
            padding: 4
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Next month"
            onClicked: sectionModel.nextMonth()
        }
    }
    // The month grid is made once the window has put out a frame with the rest of the page: the
    // home's first frame shows its figures without waiting for the grid's many cells.
    FirstFrameWatch {
        id: frameWatch
        window: section.Window.window
    }
    Loader {
        width: section.width
        active: frameWatch.shown
        sourceComponent: FishingCalendar {
            objectName: "home_calendar"
            width: section.width
            year: sectionModel.calYear
            month: sectionModel.calMonth
            tripsByDay: sectionModel.trips
            showNavigation: false
            showStats: false
            onDaySelected: day => sectionModel.openDay(day)
        }
    }
}
