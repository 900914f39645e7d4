import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Step 1 of the setup wizard: the home country. It only shows and reports a choice; the wizard
// keeps the chosen code.
Item {
    id: step
    objectName: "setup_country_step"
    property string selectedCode: ""
    signal selected(string code)

    CountryStepModel {
        id: countries
        selectedCode: step.selectedCode
        searchText: search.text
    }

    // In a short window the step scrolls as a whole, so the list keeps several rows.
    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        // Only a short window scrolls the step; otherwise the list alone scrolls.
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(step.width - 48, 520)
            x: (step.width - width) / 2
            y: 24
            height: Math.max(step.height - 48, implicitHeight)
            spacing: 0

            Icon {
                visible: step.height >= 480
                Layout.alignment: Qt.AlignHCenter
                name: "public"
                size: 56
                color: Theme.primary
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: "Where do you fish?"
                textStyle: "headlineSmall"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "This sets the default map location and the list of fish species and regions you see across the app. You can change it later in Settings."
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            OutlinedTextField {
                id: search
                objectName: "setup_country_search"
                Layout.fillWidth: true
                Layout.topMargin: 16
                placeholderText: "Search countries..."
                leadingIconName: "search"
                // Down goes on into the list (Tab does too), onto its first row when no listed
                // country is chosen.
                Keys.onDownPressed: {
                    if (countries.count === 0) return
                    list.forceActiveFocus(Qt.TabFocusReason)
                    if (list.currentIndex < 0) list.currentIndex = 0
                }
            }

            Rectangle {
                objectName: "setup_country_list_card"
                visible: countries.count > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Four rows at least.
                Layout.minimumHeight: 4 * 44 + 2
                Layout.preferredHeight: Layout.minimumHeight
                Layout.topMargin: 12
                radius: 12
                color: Theme.surfaceContainerLow
                border.color: Theme.outlineVariant
                clip: true
                // The list takes the keys as one stop: the ring goes round the whole card.
                FocusRing {
                    objectName: "setup_country_list_ring"
                    control: list
                    inset: true
                    shapeRadius: 12
                }
                ListView {
                    id: list
                    objectName: "setup_country_list"
                    anchors.fill: parent
                    anchors.margins: 1
                    model: countries
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // A stop of the Tab chain; the arrows move the choice itself, as in a group
                    // of radio buttons, and Enter goes on to the wizard's Continue.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    onActiveFocusChanged: if (activeFocus) currentIndex = countries.selectedIndex
                    onCurrentIndexChanged: if (activeFocus && currentIndex >= 0) step.selected(countries.codeAt(currentIndex))
                    Keys.onUpPressed: (event) => {
                        // Up from the first row goes back to the search.
                        if (currentIndex <= 0) search.forceActiveFocus(Qt.BacktabFocusReason)
                        else event.accepted = false
                    }
                    // A preselected country lower in the list is scrolled into view.
                    function showSelection() {
                        if (countries.selectedIndex >= 0 && height > 0) positionViewAtIndex(countries.selectedIndex, ListView.Contain)
                    }
                    onHeightChanged: showSelection()
                    onCountChanged: showSelection()
                    Connections {
                        target: countries
                        function onSelectedIndexChanged() { list.showSelection() }
                    }
                    delegate: ItemDelegate {
                        required property string code
                        required property string name
                        required property bool selected
                        objectName: "setup_country_" + code
                        width: ListView.view.width
                        height: 44
                        highlighted: selected
                        contentItem: RowLayout {
                            spacing: 8
                            PlainLabel {
                                Layout.fillWidth: true
                                text: name
                                textStyle: "bodyLarge"
                                color: selected ? Theme.primary : Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Icon {
                                objectName: "setup_country_check_" + code
                                visible: selected
                                name: "check_circle"
                                size: 20
                                color: Theme.primary
                            }
                        }
                        background: Rectangle {
                            color: selected ? Theme.withAlpha(Theme.primary, 0.12)
                                 : parent.hovered ? Theme.withAlpha(Theme.onSurface, 0.06) : "transparent"
                        }
                        onClicked: step.selected(code)
                    }
                }
            }
            PlainLabel {
                objectName: "setup_country_no_match"
                visible: countries.count === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 24
                text: countries.noMatchText
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
            }
        }
    }
}
