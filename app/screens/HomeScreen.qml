import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The Home tab: an add-a-catch card (narrow windows only), summary figures, the pending-photos
// banner, personal bests, the five most recent fishing days and a small month calendar; one
// scrolling column in compact and medium windows, two columns (3 to 2) in expanded ones.
Page {
    id: screen
    // The width of the window the page is shown in.
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool expanded: WindowSize.of(windowWidth) === WindowSize.Expanded
    // In a compact window the shell's import button floats over the page's foot: the page keeps
    // room for it, so nothing the keys reach lies under it.
    readonly property real _footRoom: WindowSize.of(windowWidth) === WindowSize.Compact ? 72 : 0
    readonly property alias model: homeModel

    background: Rectangle { color: Theme.surface }

    HomeScreenModel { id: homeModel }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.surface
        PlainLabel {
            objectName: "page_title"
            text: "Tarnwick"
            textStyle: "titleLarge"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        IconButton {
            objectName: "home_settings"
            iconName: "settings"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Settings"
            onClicked: homeModel.openSettings()
        }
    }

    component SectionHeader: Item {
        id: sectionHeader
        property string iconName: ""
        property string title: ""
        property string actionText: ""
        property string actionKey: ""
        signal action()
        implicitHeight: 40
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon { name: sectionHeader.iconName; size: 20; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: sectionHeader.title; textStyle: "titleMedium"; anchors.verticalCenter: parent.verticalCenter }
        }
        KitButton {
            objectName: sectionHeader.actionKey
            visible: sectionHeader.actionText !== ""
            kind: "text"
            text: sectionHeader.actionText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: sectionHeader.action()
        }
    }

    component AddPhotoCta: KitCard {
        id: cta
        objectName: "home_add_photo_cta"
        padding: 16
        background: Rectangle {
            radius: 16
            color: cta.hovered ? Qt.darker(Theme.primaryContainer, 1.04) : Theme.primaryContainer
        }
        FocusRing { shapeRadius: 16 }
        contentItem: RowLayout {
            spacing: 16
            Icon { name: "add_a_photo"; size: 32; color: Theme.onPrimaryContainer }
            Column {
                Layout.fillWidth: true
                PlainLabel { text: "Add a Catch"; textStyle: "titleMedium"; font.weight: Font.Bold; color: Theme.onPrimaryContainer }
                PlainLabel {
                    text: "Take or pick a photo with GPS"
                    textStyle: "bodySmall"
                    color: Theme.withAlpha(Theme.onPrimaryContainer, 0.8)
                }
            }
            Icon { name: "chevron_right"; color: Theme.onPrimaryContainer }
        }
        onClicked: homeModel.addCatch()
    }

    component SummaryStatsCard: Rectangle {
        objectName: "home_stats_card"
        implicitHeight: figures.implicitHeight + 32
        radius: 16
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant
        Row {
            id: figures
            anchors.centerIn: parent
            width: parent.width
            HomeStatColumn {
                objectName: "home_stat_catches"
                width: parent.width / 4
                iconName: "set_meal"
                value: homeModel.catchCount
                label: "Catches"
                tint: Theme.primary
            }
            HomeStatColumn {
                objectName: "home_stat_species"
                width: parent.width / 4
                iconName: "pets"
                value: homeModel.speciesCount
                label: "Species"
                tint: Theme.tertiary
            }
            HomeStatColumn {
                objectName: "home_stat_sessions"
                width: parent.width / 4
                iconName: "calendar_today"
                value: homeModel.sessionCount
                label: "Sessions"
                tint: Theme.secondary
            }
            HomeStatColumn {
                objectName: "home_stat_venues"
                width: parent.width / 4
                iconName: "place"
                value: homeModel.venueCount
                label: "Venues"
                tint: Theme.error
            }
        }
    }

    component PendingPhotosBanner: Column {
        visible: homeModel.pendingCount > 0
        height: visible ? implicitHeight : 0
        spacing: 0
        KitCard {
            id: banner
            objectName: "home_pending_banner"
            width: parent.width
            padding: 12
            background: Rectangle {
                radius: 12
                color: banner.hovered ? Qt.darker(Theme.secondaryContainer, 1.04) : Theme.secondaryContainer
            }
            FocusRing { shapeRadius: 12 }
            contentItem: RowLayout {
                spacing: 16
                Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    Icon { anchors.centerIn: parent; name: "photo_library"; color: Theme.onSecondaryContainer }
                    Rectangle {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.topMargin: -4
                        anchors.rightMargin: -6
                        width: Math.max(16, pendingBadge.implicitWidth + 8)
                        height: 16
                        radius: 8
                        color: Theme.error
                        PlainLabel {
                            id: pendingBadge
                            anchors.centerIn: parent
                            text: homeModel.pendingCount
                            font.pixelSize: 10
                            font.weight: Font.Bold
                            color: Theme.onError
                        }
                    }
                }
                Column {
                    Layout.fillWidth: true
                    PlainLabel {
                        objectName: "home_pending_title"
                        text: homeModel.pendingTitle
                        textStyle: "titleSmall"
                        color: Theme.onSecondaryContainer
                    }
                    PlainLabel {
                        text: "Assign locations to imported photos"
                        textStyle: "bodySmall"
                        color: Theme.onSecondaryContainer
                    }
                }
                Icon { name: "chevron_right"; color: Theme.onSecondaryContainer }
            }
            onClicked: homeModel.openPendingPhotos()
        }
        Item { width: 1; height: 12 }
    }

    component PersonalBestsSection: Column {
        visible: homeModel.personalBests.count > 0
        height: visible ? implicitHeight : 0
        spacing: 4
        SectionHeader {
            width: parent.width
            iconName: "emoji_events"
            title: "Personal Bests"
            actionText: "View all"
            actionKey: "home_view_all_stats"
            onAction: homeModel.openSpeciesStats()
        }
        ListView {
            id: pbList
            objectName: "home_pbs_list"
            FocusInView { flickable: pbList }
            width: parent.width
            height: 120
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: homeModel.personalBests
            ScrollBar.horizontal: ScrollBar {}
            SidewaysWheel {}
            delegate: PbCard {
                objectName: "home_pb_" + index
                species: model.species
                weightText: model.weightText
                lengthText: model.lengthText
                photo: model.coverUrl
                onClicked: homeModel.openPersonalBest(index)
            }
        }
    }

    // Shown by the figures, which follow the journal at once; the cards come a turn later, and
    // "No trips yet" must not flash in between.
    component RecentTripsSection: Column {
        spacing: 4
        Rectangle {
            objectName: "home_no_trips"
            visible: homeModel.sessionCount === 0
            width: parent.width
            height: visible ? 120 : 0
            radius: 16
            color: Theme.surfaceContainerLow
            Column {
                anchors.centerIn: parent
                spacing: 4
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "phishing"; size: 32; color: Theme.onSurfaceVariant }
                PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No trips yet"; textStyle: "titleSmall" }
                PlainLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Import photos to get started"
                    textStyle: "bodySmall"
                    color: Theme.onSurfaceVariant
                }
            }
        }
        SectionHeader {
            visible: homeModel.sessionCount > 0
            width: parent.width
            iconName: "history"
            title: "Recent Trips"
            actionText: "See all"
            actionKey: "home_see_all_trips"
            onAction: homeModel.seeAllTrips()
        }
        Repeater {
            model: homeModel.recentTrips
            RecentTripCard {
                objectName: "home_recent_" + index
                width: parent.width
                dateText: model.dateDay
                venueName: model.venueName
                catchLabel: model.catchLabel
                species: model.species
                photo: model.photoUrl
                onClicked: homeModel.openRecentTrip(index)
            }
        }
    }

    component Gap: Item { width: 1; property real size: 12; height: size }

    Component {
        id: compactLayout
        Flickable {
            id: homeScroll
            objectName: "home_scroll"
            // The keys scroll the page: a control reached by Tab below the fold comes into view.
            FocusInView { flickable: homeScroll; footMargin: screen._footRoom }
            contentHeight: compactColumn.implicitHeight + 32 + screen._footRoom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: compactColumn
                x: 16
                y: 16
                width: parent.width - 32
                AddPhotoCta { width: parent.width }
                Gap {}
                SummaryStatsCard { width: parent.width }
                Gap {}
                PendingPhotosBanner { width: parent.width }
                PersonalBestsSection { width: parent.width }
                Gap { size: homeModel.personalBests.count > 0 ? 12 : 0 }
                RecentTripsSection { width: parent.width }
                Gap {}
                MiniCalendarSection { objectName: "home_mini_calendar"; width: parent.width }
                Gap { size: 16 }
            }
        }
    }

    Component {
        id: expandedLayout
        ConstrainedContent {
            maxWidth: 1200
            RowLayout {
                spacing: 0
                Flickable {
                    id: leftColumn
                    objectName: "home_left_column"
                    FocusInView { flickable: leftColumn }
                    Layout.fillHeight: true
                    Layout.preferredWidth: (parent.width - 1) * 3 / 5
                    contentHeight: left.implicitHeight + 32
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: left
                        x: 16
                        y: 16
                        width: parent.width - 32
                        SummaryStatsCard { width: parent.width }
                        Gap {}
                        PendingPhotosBanner { width: parent.width }
                        RecentTripsSection { width: parent.width }
                        Gap { size: 16 }
                    }
                }
                Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.outlineVariant }
                Flickable {
                    id: rightColumn
                    objectName: "home_right_column"
                    FocusInView { flickable: rightColumn }
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    contentHeight: right.implicitHeight + 32
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: right
                        x: 16
                        y: 16
                        width: parent.width - 32
                        PersonalBestsSection { width: parent.width }
                        Gap { size: homeModel.personalBests.count > 0 ? 12 : 0 }
                        MiniCalendarSection { objectName: "home_mini_calendar"; width: parent.width }
                        Gap { size: 16 }
                    }
                }
            }
        }
    }

    Loader {
        objectName: "home_body"
        anchors.fill: parent
        sourceComponent: screen.expanded ? expandedLayout : compactLayout
    }
}
