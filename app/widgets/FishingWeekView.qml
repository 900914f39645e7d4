import QtQuick
import QtQuick.Controls
import Tarnwick

// The calendar's week mode: seven day rows, Monday to Sunday, as tall as their rows.
Column {
    id: week
    // The rows FishingCalendarModel.weekRows lists.
    property var rows: []
    signal daySelected(var day)

    component WeekDayRow: ItemDelegate {
        id: row
        property var info: ({})
        width: week.width
        implicitHeight: Math.max(80, contentItem.implicitHeight + topPadding + bottomPadding)
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        hoverEnabled: true
        background: Rectangle {
            color: row.info.selected ? Theme.withAlpha(Theme.primaryContainer, 60 / 255)
                                     : row.hovered ? Theme.withAlpha(Theme.onSurface, 0.04) : "transparent"
            border.width: row.info.selected ? 2 : 0
            border.color: Theme.primary
            Rectangle {
                visible: !row.info.selected
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.withAlpha(Theme.outlineVariant, 60 / 255)
            }
        }
        contentItem: Item {
            implicitHeight: Math.max(dayColumn.implicitHeight, details.implicitHeight)
            Column {
                id: dayColumn
                width: 56
                anchors.verticalCenter: parent.verticalCenter
                PlainLabel {
                    text: row.info.dayLabel
                    textStyle: "labelMedium"
                    color: row.info.today ? Theme.primary : Theme.onSurfaceVariant
                    font.weight: row.info.today ? Font.Bold : Font.Normal
                }
                PlainLabel {
                    text: row.info.dayNumber
                    textStyle: "titleMedium"
                    color: row.info.today ? Theme.primary : Theme.onSurface
                    font.weight: row.info.today ? Font.Bold : Font.DemiBold
                }
            }
            Column {
                id: details
                anchors.left: dayColumn.right
                anchors.leftMargin: 8
                anchors.right: count.left
                anchors.rightMargin: count.visible ? 8 : 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                PlainLabel {
                    visible: !row.info.hasTrip
                    text: "No session"
                    textStyle: "bodyMedium"
                    font.italic: true
                    color: Theme.withAlpha(Theme.onSurfaceVariant, 150 / 255)
                }
                Row {
                    visible: row.info.hasTrip === true
                    width: parent.width
                    spacing: 0
                    PlainLabel {
                        id: venueLabel
                        text: row.info.venue || ""
                        textStyle: "bodyMedium"
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, parent.width - weather.width)
                    }
                    Row {
                        id: weather
                        readonly property bool shown: (row.info.weatherIcon || "") !== "" || (row.info.range || "") !== ""
                        visible: shown
                        width: shown ? implicitWidth : 0
                        leftPadding: 8
                        spacing: 4
                        PlainLabel {
                            visible: (row.info.weatherIcon || "") !== ""
                            text: row.info.weatherIcon || ""
                            font.pixelSize: 16
                        }
                        PlainLabel {
                            visible: (row.info.range || "") !== ""
                            text: row.info.range || ""
                            textStyle: "bodySmall"
                            color: Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                PlainLabel {
                    visible: (row.info.species || "") !== ""
                    width: parent.width
                    text: row.info.species || ""
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            PlainLabel {
                id: count
                visible: row.info.hasTrip === true
                width: visible ? implicitWidth : 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.info.catchLabel || ""
                textStyle: "labelLarge"
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        onClicked: week.daySelected(row.info.date)
    }

    Repeater {
        model: week.rows
        WeekDayRow {
            objectName: "week_row_" + index
            info: modelData
        }
    }
}
