import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The settings' home-country picker: a search over every country, the current one marked. A tap
// closes it with that row's code; Cancel closes it with none. By keys: Enter in the search picks
// its only match; Down or Tab goes into the list, whose arrows move a row and Enter picks it.
ColumnLayout {
    id: picker
    objectName: "country_picker"
    property string currentCode: ""
    signal done(var value)

    implicitWidth: 360
    spacing: 0

    CountryStepModel {
        id: countries
        everyCountry: true
        selectedCode: picker.currentCode
        searchText: search.text
    }

    PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.bottomMargin: 16
        text: "Select Country"
        textStyle: "headlineSmall"
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 400
        OutlinedTextField {
            id: search
            objectName: "country_picker_search"
            width: parent.width
            height: 48
            fieldHeight: 48
            topPadding: 12
            bottomPadding: 12
            placeholderText: "Search countries..."
            leadingIconName: "search"
            surfaceColor: Theme.surfaceContainerHigh
            focus: true
            Keys.onReturnPressed: if (countries.count === 1) picker.done(countries.codeAt(0))
            Keys.onEnterPressed: if (countries.count === 1) picker.done(countries.codeAt(0))
            Keys.onDownPressed: if (countries.count > 0) list.forceActiveFocus(Qt.TabFocusReason)
        }
        ListView {
            id: list
            objectName: "country_picker_list"
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: countries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Component.onCompleted: if (countries.selectedIndex >= 0) positionViewAtIndex(countries.selectedIndex, ListView.Contain)
            activeFocusOnTab: true
            keyNavigationEnabled: true
            // Entering the list starts on the current country when it is listed, else on the first row.
            onActiveFocusChanged: if (activeFocus) currentIndex = Math.max(0, countries.selectedIndex)
            Keys.onReturnPressed: if (currentIndex >= 0) picker.done(countries.codeAt(currentIndex))
            Keys.onEnterPressed: if (currentIndex >= 0) picker.done(countries.codeAt(currentIndex))
            Keys.onSpacePressed: if (currentIndex >= 0) picker.done(countries.codeAt(currentIndex))
            Keys.onUpPressed: (event) => {
                if (currentIndex <= 0) search.forceActiveFocus(Qt.BacktabFocusReason)
                else event.accepted = false
            }
            delegate: ItemDelegate {
                required property string code
                required property string name
                required property bool selected
                objectName: "country_picker_" + code
                width: ListView.view.width
                height: 40
                // The row the arrows are on, while the list has the keys.
                readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus
                highlighted: selected
                contentItem: RowLayout {
                    spacing: 8
                    PlainLabel {
                        Layout.fillWidth: true
                        text: name
                        color: selected ? Theme.primary : Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Icon {
                        objectName: "country_picker_check_" + code
                        visible: selected
                        name: "check"
                        size: 20
                        color: "#2E7D32"
                    }
                }
                background: Rectangle {
                    color: selected ? Theme.withAlpha(Theme.primary, 0.12)
                         : parent.current || parent.hovered ? Theme.withAlpha(Theme.onSurface, parent.current ? 0.12 : 0.06)
                         : "transparent"
                    border.width: parent.current ? 2 : 0
                    border.color: Theme.primary
                }
                onClicked: picker.done(code)
            }
        }
    }
    KitButton {
        objectName: "country_picker_cancel"
        Layout.alignment: Qt.AlignRight
        Layout.topMargin: 16
        kind: "text"
        text: "Cancel"
        onClicked: picker.done(undefined)
    }
}
