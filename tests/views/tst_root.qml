import QtQuick
import QtTest
import Tarnwick

// The root view of the real Tarnwick module, loaded offscreen, is found by its object name.
TestCase {
    id: testCase
    name: "Root"
    width: 800
    height: 600
    when: windowShown

    Component {
        id: rootView
        Main {}
    }

    function test_rootViewLoadsAndIsFoundByName() {
        const holder = createTemporaryObject(rootHolder, testCase)
        verify(holder)
        const root = findChild(holder, "tarnwick_root")
        verify(root, "the root view is found by its object name")
        compare(root.width, holder.width)
    }

    Component {
        id: rootHolder
        Item {
            width: 640
            height: 480
            Loader {
                anchors.fill: parent
                sourceComponent: rootView
            }
        }
    }
}
