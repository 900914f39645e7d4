import QtQuick
import QtQuick.Controls
import Tarnwick

// The page of one fishing day: its date and venue in the title bar, paging through a given list
// of days, the deletion of the whole day, and the day's map beside its details panel in wide
// windows (the panel alone otherwise). Left and right arrows page, Escape goes back.
Page {
    id: page
    objectName: "trip_detail_page"
    // The day (TripPageEntry) and, optionally, the days to page through (TripPageEntries).
    property var trip
    property var trips
    // Or the same by calendar day (a date, a list of dates), as the journal's tabs open it.
    property var day
    property var days
    readonly property alias model: pageModel
    readonly property bool expanded: WindowSize.of(width) === WindowSize.Expanded

    focus: true
    Keys.onLeftPressed: pageModel.previous()
    Keys.onRightPressed: pageModel.next()
    Keys.onEscapePressed: (event) => { event.accepted = AppNavigator.pop() }
    Keys.onBackPressed: (event) => { event.accepted = AppNavigator.pop() }

    TripDetailPageModel {
        id: pageModel
        trip: page.trip
        trips: page.trips
        day: page.day
        days: page.days
    }

    background: Rectangle { color: Theme.surface }

    component BarButton: IconButton {
        iconColor: Theme.onSurface
        focusPolicy: Qt.TabFocus
    }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.surface
        BarButton {
            id: back
            objectName: "page_back"
            visible: page.StackView.index > 0
            iconName: "arrow_back"
            toolTip: "Back"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
        }
        Column {
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 8 : 16
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            PlainLabel {
                objectName: "trip_title"
                width: parent.width
                text: pageModel.title
                textStyle: "titleLarge"
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "trip_title_venue"
                width: parent.width
                visible: pageModel.venueName !== ""
                text: pageModel.venueName
                textStyle: "bodySmall"
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            BarButton {
                objectName: "trip_prev"
                visible: pageModel.hasList
                enabled: pageModel.hasPrev
                iconName: "chevron_left"
                toolTip: "Previous trip"
                onClicked: pageModel.previous()
            }
            PlainLabel {
                objectName: "trip_counter"
                visible: pageModel.hasList
                text: pageModel.counterText
                textStyle: "labelLarge"
                width: Math.max(implicitWidth, 48)
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
            }
            BarButton {
                objectName: "trip_next"
                visible: pageModel.hasList
                enabled: pageModel.hasNext
                iconName: "chevron_right"
                toolTip: "Next trip"
                onClicked: pageModel.next()
            }
            BarButton {
                objectName: "delete_trip_button"
                iconName: "delete_outline"
                toolTip: "Delete trip"
                onClicked: pageModel.confirmDeleteTrip()
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent

        Item {
            id: mapArea
            objectName: "trip_map_area"
            visible: page.expanded
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: panelArea.left
            // One map per day: another day builds a new map with its own camera.
            Repeater {
                model: page.expanded ? [pageModel.dayKey] : []
                TripMap {
                    dayKey: modelData
                    width: mapArea.width
                    height: mapArea.height
                    pageModel: page.model
                }
            }
        }
        TripDetailsPanel {
            id: panelArea
            objectName: "trip_details_panel"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: page.expanded ? 400 : parent.width
            pageModel: page.model
        }
    }
}
