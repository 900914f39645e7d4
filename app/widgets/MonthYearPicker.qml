import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The month and year picker's content: a year line between its buttons and the twelve months of
// that year. A tile tells the caller (action.select), then closes the dialog.
Column {
    id: picker
    property int initialYear: 2000
    property int initialMonth: 1
    // A MonthYearPickerAction.
    property var action: null
    property int year: initialYear
    readonly property int maxYear: action ? action.maxYear() : initialYear + 1
    signal done(var value)

    spacing: 16
    padding: 8

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        IconButton {
            objectName: "year_prev"
            iconName: "chevron_left"
            enabled: picker.year > 2000
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Previous year"
            onClicked: picker.year -= 1
        }
        PlainLabel {
            objectName: "picker_year"
            text: picker.year
            textStyle: "headlineSmall"
            font.weight: Font.Bold
            anchors.verticalCenter: parent.verticalCenter
        }
        IconButton {
            objectName: "year_next"
            iconName: "chevron_right"
            enabled: picker.year < picker.maxYear
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Next year"
            onClicked: picker.year += 1
        }
    }
    Grid {
        columns: 4
        spacing: 8
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            id: months
            model: 12
            // A tile is a Tab stop; the arrows move between tiles and Enter or Space chooses one.
            ItemDelegate {
                id: tile
                readonly property int monthNumber: index + 1
                readonly property bool highlighted_: picker.year === picker.initialYear && monthNumber === picker.initialMonth
                objectName: "month_" + monthNumber
                width: 72
                height: 44
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                EnterPress.enabled: true
                Keys.onPressed: (event) => {
                    const to = picker.action ? picker.action.monthAfterKey(tile.monthNumber, event.key) : 0
                    if (to === 0) return
                    months.itemAt(to - 1).forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                }
                FocusRing { shapeRadius: 8 }
                contentItem: PlainLabel {
                    text: picker.action ? picker.action.monthLabel(picker.year, tile.monthNumber) : ""
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: tile.highlighted_ ? Theme.onPrimary : Theme.onSurface
                    font.weight: tile.highlighted_ ? Font.Bold : Font.Normal
                }
                background: Rectangle {
                    radius: 8
                    color: tile.highlighted_ ? Theme.primary
                                             : tile.hovered ? Qt.darker(Theme.surfaceContainerHighest, 1.05) : Theme.surfaceContainerHighest
                }
                onClicked: {
                    if (picker.action) picker.action.select(picker.year, tile.monthNumber)
                    picker.done(null)
                }
            }
        }
    }
}
