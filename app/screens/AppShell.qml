import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The signed-in window: four tabs kept alive, a bottom bar with a floating import button in
// compact windows, a labelled rail with its import button otherwise; while a folder sync runs its
// progress view stands in place of the tabs.
Page {
    id: shell
    objectName: "app_shell"

    readonly property var destinations: [
        { label: "Home", icon: "home", key: "nav_home" },
        { label: "Catches", icon: "phishing", key: "nav_catches" },
        { label: "Map", icon: "map", key: "nav_map" },
        { label: "Venues", icon: "place", key: "nav_venues" }
    ]
    // The rail's destinations carry no keys.
    readonly property var railDestinations: destinations.map(d => ({ label: d.label, icon: d.icon }))
    // The width of the window the shell is shown in.
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool compact: WindowSize.of(windowWidth) === WindowSize.Compact
    readonly property alias model: shellModel

    background: Rectangle { color: Theme.surface }

    AppShellModel { id: shellModel }

    // A destination clicked hands the keys to its tab's page, as a page opened with the mouse
    // takes them; one pressed with the keys keeps them on the rail or bar, to walk on from there.
    function showTab(index, byKeys) {
        shellModel.navigationIndex = index
        const tabs = body.item
        if (byKeys || !tabs || tabs.objectName !== "shell_tabs") return
        const tab = tabs.children[index]
        // A tab's loader has built its page by now: a tab shown is built at once.
        const page = tab && tab.item !== undefined ? tab.item : tab
        if (page) page.forceActiveFocus(Qt.MouseFocusReason)
    }
    // The first-run catalogue offer, after the shell's first frame.
    FirstRunPrompt { id: firstRunPrompt }
    FirstFrameWatch {
        id: firstFrame
        window: shell.Window.window
        onShownChanged: firstRunPrompt.maybeShow()
    }

    // A tab whose page is built when it is first shown, or in the background once the shell's
    // first frame is out when `early`; kept from then on. Loaded by file so the page's types are
    // only read when it is built.
    component LazyTab: Loader {
        required property int tabIndex
        required property string tabKey
        property bool early: false
        // The window width handed on to the page, for pages that take one.
        property real windowWidth: -1
        readonly property bool shown: parent && parent.currentIndex === tabIndex
        readonly property bool wanted: shown || (early && parent && parent.warm === true)
        active: false
        // A tab shown while it is still being built in the background is finished at once.
        asynchronous: !shown
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        onLoaded: {
            item.objectName = tabKey
            if (windowWidth >= 0) item.windowWidth = Qt.binding(() => windowWidth)
        }
    }

    Component {
        id: tabsComponent
        StackLayout {
            objectName: "shell_tabs"
            currentIndex: shellModel.navigationIndex
            // The first frame builds only the tab it shows. The Catches tab follows in the
            // background; the map and the venues wait until they are first shown (built in the
            // background as well, they slowed the Catches grid's scroll: 16 ms frames against 11).
            readonly property bool warm: firstFrame.shown
            HomeScreen { objectName: "tab_home"; windowWidth: shell.windowWidth }
            LazyTab { tabIndex: 1; source: "FishingTripsScreen.qml"; tabKey: "tab_catches"; early: true; windowWidth: shell.windowWidth }
            LazyTab { tabIndex: 2; source: "MapScreen.qml"; tabKey: "tab_map" }
            LazyTab { tabIndex: 3; source: "../venues/screens/VenuesScreen.qml"; tabKey: "tab_venues"; windowWidth: shell.windowWidth }
        }
    }
    Component {
        id: syncComponent
        SyncLoadingView {
            total: shellModel.syncTotal
            processed: shellModel.syncProcessed
        }
    }

    NavigationRail {
        id: rail
        objectName: "nav_rail"
        visible: !shell.compact
        width: visible ? implicitWidth : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        destinations: shell.railDestinations
        currentIndex: shellModel.navigationIndex
        onDestinationSelected: (index, byKeys) => shell.showTab(index, byKeys)
        FloatingActionButton {
            objectName: "import_fab_rail"
            iconName: "add_a_photo"
            onClicked: shellModel.showImportMenu()
        }
    }
    Rectangle {
        id: divider
        visible: !shell.compact
        width: visible ? 1 : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        color: Theme.outlineVariant
    }
    Loader {
        id: body
        objectName: "shell_body"
        anchors.top: parent.top
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.bottom: bar.visible ? bar.top : parent.bottom
        sourceComponent: shellModel.syncing ? syncComponent : tabsComponent
    }
    NavigationBar {
        id: bar
        objectName: "nav_bar"
        visible: shell.compact
        height: visible ? implicitHeight : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        destinations: shell.destinations
        currentIndex: shellModel.navigationIndex
        onDestinationSelected: (index, byKeys) => shell.showTab(index, byKeys)
    }
    FloatingActionButton {
        objectName: "import_fab"
        visible: shell.compact
        iconName: "add_a_photo"
        anchors.right: parent.right
        anchors.bottom: bar.top
        anchors.margins: 16
        onClicked: shellModel.showImportMenu()
    }
}
