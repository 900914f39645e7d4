import QtQuick
import QtQuick.Layouts
import QtTest
import Tarnwick

TestCase {
    id: testCase
    name: "UiWindowSize"
    width: 1700
    height: 600
    when: windowShown
    visible: true

    readonly property var destinations: [
        { label: "Home", icon: "home", key: "nav_home" },
        { label: "Catches", icon: "phishing", key: "nav_catches" },
        { label: "Map", icon: "map", key: "nav_map" },
        { label: "Venues", icon: "place", key: "nav_venues" }
    ]
    property int selected: 0

    // A shell in the way the app's own is built: bar in compact windows, rail otherwise.
    Item {
        id: shell
        width: 800
        height: 600
        readonly property bool compact: WindowSize.of(width) === WindowSize.Compact

        Loader {
            id: shellLoader
            anchors.fill: parent
            sourceComponent: shell.compact ? barLayout : railLayout
        }
    }
    Component {
        id: barLayout
        Item {
            NavigationBar {
                objectName: "bar"
                anchors.bottom: parent.bottom
                width: parent.width
                destinations: testCase.destinations
                currentIndex: testCase.selected
                onDestinationSelected: (index) => testCase.selected = index
            }
        }
    }
    Component {
        id: railLayout
        RowLayout {
            spacing: 0
            NavigationRail {
                objectName: "rail"
                Layout.fillHeight: true
                // The rail's destinations carry no keys.
                destinations: testCase.destinations.map(function(d) { return { label: d.label, icon: d.icon } })
                currentIndex: testCase.selected
                onDestinationSelected: (index) => testCase.selected = index
                FloatingActionButton { objectName: "import_fab_rail"; iconName: "add_a_photo" }
            }
            Item { Layout.fillWidth: true; Layout.fillHeight: true }
        }
    }

    Item {
        id: frame
        y: 0
        width: 1000
        height: 100
        ConstrainedContent {
            id: constrained
            anchors.fill: parent
            maxWidth: 1200
            Rectangle { id: content; implicitHeight: 40; color: "red" }
        }
    }

    function init() { selected = 0 }

    // Resizes the shell and waits until the layout of that class is the one shown.
    function resize(width) {
        shell.width = width
        const name = WindowSize.of(width) === WindowSize.Compact ? "bar" : "rail"
        tryVerify(function() { return shellLoader.item && findChild(shellLoader.item, name) !== null })
        waitForRendering(shell)
        return findChild(shellLoader.item, name)
    }

    function test_classOfWidth_data() {
        return [
            { tag: "599.9", width: 599.9, size: WindowSize.Compact, name: "WindowSize.compact" },
            { tag: "600", width: 600, size: WindowSize.Medium, name: "WindowSize.medium" },
            { tag: "840", width: 840, size: WindowSize.Medium, name: "WindowSize.medium" },
            { tag: "840.1", width: 840.1, size: WindowSize.Expanded, name: "WindowSize.expanded" },
            { tag: "NaN", width: NaN, size: WindowSize.Expanded, name: "WindowSize.expanded" }
        ]
    }
    function test_classOfWidth(data) {
        compare(WindowSize.of(data.width), data.size)
        compare(WindowSize.name(WindowSize.of(data.width)), data.name)
    }

    function test_responsiveColumns_data() {
        return [
            { tag: "500", width: 500, expected: 2 },
            { tag: "700", width: 700, expected: 3 },
            { tag: "1000", width: 1000, expected: 5 }
        ]
    }
    function test_responsiveColumns(data) {
        compare(WindowSize.responsiveColumns(data.width, 2, 3, 5), data.expected)
    }

    function test_barOrRail_data() {
        return [
            { tag: "599", width: 599, bar: true },
            { tag: "600", width: 600, bar: false },
            { tag: "840", width: 840, bar: false },
            { tag: "841", width: 841, bar: false }
        ]
    }
    function test_barOrRail(data) {
        resize(data.width)
        const bar = findChild(shellLoader.item, "bar")
        const rail = findChild(shellLoader.item, "rail")
        if (data.bar) {
            verify(bar !== null)
            compare(rail, null)
            compare(bar.width, data.width)
            compare(bar.height, 80)
        } else {
            compare(bar, null)
            verify(rail !== null)
            compare(rail.width, 80)
            compare(rail.height, shell.height)
            verify(findChild(rail, "import_fab_rail") !== null)
        }
    }

    function test_barDestinationsCarryTheirKeys() {
        const bar = resize(500)
        const catches = findChild(bar, "nav_catches")
        verify(catches !== null)
        compare(catches.text, "Catches")
        verify(findChild(bar, "nav_home").selected)
        mouseClick(catches)
        compare(selected, 1)
        verify(catches.selected)
        verify(!findChild(bar, "nav_home").selected)
    }

    function test_railSelects() {
        const rail = resize(900)
        compare(findChild(rail, "nav_catches"), null)
        // The leading button sits above the destinations, 8 pixels clear of them.
        const fab = findChild(rail, "import_fab_rail")
        mouseClick(rail, rail.width / 2, fab.mapToItem(rail, 0, 0).y + fab.height + 8 + 72 + 36)
        compare(selected, 1)
    }

    function test_constrainedContent_data() {
        return [
            { tag: "1000 wide", width: 1000, childWidth: 1000, childX: 0 },
            { tag: "1600 wide", width: 1600, childWidth: 1200, childX: 200 },
            { tag: "1200 wide", width: 1200, childWidth: 1200, childX: 0 }
        ]
    }
    function test_constrainedContent(data) {
        frame.width = data.width
        compare(content.width, data.childWidth)
        compare(content.x, data.childX)
        compare(content.parent, constrained)
    }
}
