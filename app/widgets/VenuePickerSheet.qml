import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Chooses the venue of a fishing day: "No venue", the nearby catalogue venues the library lacks
// (downloaded with one tap), the nearest library venue as a suggestion and the whole library with
// a filter. Answers through done(name), done("") for no venue; dismissing the sheet answers nothing.
// The keys start in the filter; Tab and the arrows walk the rows, Enter or Space picks the row with
// the keys, and Enter in the filter picks the first venue it leaves (marked while the filter has
// the keys).
FocusScope {
    id: sheet
    objectName: "venue_picker"
    // The sheet's content takes the keys as it opens, so typing goes to the filter at once.
    focus: true
    property string currentVenueName: ""
    property var venueNames: []
    property string suggestedVenueName: ""
    property real latitude: 0
    property real longitude: 0
    property alias model: pickerModel

    signal done(var value)

    implicitHeight: 480

    VenuePickerSheetModel {
        id: pickerModel
        currentVenueName: sheet.currentVenueName
        venueNames: sheet.venueNames
        suggestedVenueName: sheet.suggestedVenueName
        latitude: sheet.latitude
        longitude: sheet.longitude
        onChosen: (name) => sheet.done(name)
    }

    // The row Enter in the filter picks: the first venue the filter leaves.
    readonly property Item _firstMatch: filter.text.trim() !== "" && names.count > 0 ? names.itemAt(0) : null

    // Up and Down walk the rows and the filter as Tab and Shift+Tab do.
    function _step(from, forward) {
        const next = from.nextItemInFocusChain(forward)
        if (next && (next === filter || sheet._holds(next))) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    function _holds(item) {
        for (let p = item; p; p = p.parent)
            if (p === rows) return true
        return false
    }

    component Row2: ItemDelegate {
        id: rowItem
        property string iconName: ""
        property color iconColor: Theme.onSurfaceVariant
        property string title: ""
        property string subtitle: ""
        property color tint: "transparent"
        property Component trailing: null
        // The row Enter in the filter would pick.
        readonly property bool marked: sheet._firstMatch === rowItem && filter.activeFocus
        Layout.fillWidth: true
        hoverEnabled: true
        // Every row is a stop of Tab and the arrows; Enter picks it as Space does.
        focusPolicy: Qt.StrongFocus
        EnterPress.enabled: true
        Keys.onDownPressed: sheet._step(rowItem, true)
        Keys.onUpPressed: sheet._step(rowItem, false)
        leftPadding: 16
        rightPadding: 16
        background: Rectangle {
            color: rowItem.tint
            Rectangle {
                anchors.fill: parent
                color: Theme.onSurface
                opacity: rowItem.pressed ? 0.12 : rowItem.hovered || rowItem.visualFocus || rowItem.marked ? 0.08 : 0
            }
        }
        FocusRing { inset: true }
        contentItem: RowLayout {
            spacing: 16
            Icon {
                visible: rowItem.iconName !== ""
                name: rowItem.iconName
                color: rowItem.iconColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                PlainLabel {
                    Layout.fillWidth: true
                    text: rowItem.title
                    textStyle: "bodyLarge"
                    elide: Text.ElideRight
                }
                PlainLabel {
                    Layout.fillWidth: true
                    visible: rowItem.subtitle !== ""
                    text: rowItem.subtitle
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            Loader {
                active: rowItem.trailing !== null
                sourceComponent: rowItem.trailing
            }
        }
    }
    component Heading: PlainLabel {
        Layout.leftMargin: 16
        Layout.topMargin: 8
        textStyle: "labelMedium"
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PlainLabel {
            Layout.leftMargin: 16
            Layout.bottomMargin: 12
            text: "Select Venue"
            textStyle: "titleMedium"
        }
        OutlinedTextField {
            id: filter
            objectName: "venue_picker_filter"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            focus: true
            placeholderText: "Filter venues..."
            leadingIconName: "search"
            clearable: true
            surfaceColor: Theme.surfaceContainerLow
            onTextChanged: pickerModel.filterText = text
            Keys.onReturnPressed: if (sheet._firstMatch) sheet.done(sheet._firstMatch.title)
            Keys.onEnterPressed: if (sheet._firstMatch) sheet.done(sheet._firstMatch.title)
            Keys.onDownPressed: sheet._step(filter, true)
        }
        Item { Layout.preferredHeight: 8; Layout.preferredWidth: 1 }

        Flickable {
            id: list
            FocusInView { flickable: list }
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: rows
                width: list.width
                spacing: 0

                Row2 {
                    objectName: "venue_picker_none"
                    visible: pickerModel.showNoVenue
                    iconName: "clear"
                    title: "No venue"
                    onClicked: sheet.done("")
                }

                RowLayout {
                    objectName: "venue_picker_searching"
                    visible: pickerModel.showSearching
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 8
                    BusyIndicator {
                        running: parent.visible
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        padding: 0
                    }
                    PlainLabel {
                        text: "Searching nearby venues..."
                        color: Theme.onSurfaceVariant
                    }
                }

                Heading {
                    objectName: "venue_picker_downloads_heading"
                    visible: pickerModel.showDownloads
                    text: "Available to Download"
                }
                Repeater {
                    model: pickerModel.showDownloads ? pickerModel.downloadable : []
                    Row2 {
                        objectName: "venue_picker_download_" + modelData.id
                        iconName: modelData.icon
                        iconColor: Theme.tertiary
                        title: modelData.name
                        subtitle: modelData.subtitle
                        tint: Theme.withAlpha(Theme.tertiaryContainer, 0.3)
                        readonly property bool saving: pickerModel.savingVenueId === modelData.id
                        trailing: saving ? savingIndicator : downloadIcon
                        onClicked: pickerModel.saveNearbyVenue(modelData.id)
                    }
                }
                PlainLabel {
                    objectName: "venue_picker_save_error"
                    visible: pickerModel.saveError !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: pickerModel.saveError
                    wrapMode: Text.Wrap
                    textStyle: "bodySmall"
                    color: Theme.error
                }

                Row2 {
                    objectName: "venue_picker_suggestion"
                    visible: pickerModel.showSuggestion
                    iconName: "auto_awesome"
                    iconColor: "#ffa000"
                    title: sheet.suggestedVenueName
                    subtitle: "Suggested (nearest venue)"
                    tint: Theme.withAlpha("#ffc107", 0.15)
                    onClicked: sheet.done(sheet.suggestedVenueName)
                }

                Heading {
                    objectName: "venue_picker_library_heading"
                    visible: pickerModel.showLibraryHeading
                    text: "Your Venues"
                }
                Repeater {
                    id: names
                    model: pickerModel.filteredNames
                    Row2 {
                        objectName: "venue_picker_name_" + index
                        title: modelData
                        trailing: modelData === sheet.currentVenueName ? checkMark : null
                        onClicked: sheet.done(modelData)
                    }
                }
            }
        }
    }

    Component {
        id: savingIndicator
        BusyIndicator {
            objectName: "venue_picker_saving"
            running: true
            width: 20
            height: 20
            padding: 0
        }
    }
    Component {
        id: downloadIcon
        Icon { name: "download"; color: Theme.tertiary }
    }
    Component {
        id: checkMark
        Icon { objectName: "venue_picker_check"; name: "check"; color: "#43a047" }
    }
}
