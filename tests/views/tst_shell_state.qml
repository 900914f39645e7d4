import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// The signed-in shell over a real library: what it starts after its first frame (the venue list's
// load, and the first-run catalogue prompt decided as soon as that load ends) and what its tabs
// keep while hidden.
TestCase {
    id: testCase
    name: "ShellState"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        anchors.fill: parent
    }
    Component {
        id: shellComponent
        AppShell { anchors.fill: parent }
    }

    function child(name) { return findChild(root, name) }

    function cleanup() {
        for (const p of root.overlayHost.openPopups) p.close()
        tryVerify(function() { return root.overlayHost.openPopups.length === 0 }, 3000)
        VenueFixture.stop()
    }

    // A fresh run shows Home, which never reads the venue list: the shell loads it itself and the
    // prompt follows that load at once.
    function test_firstRunPromptOnAFreshRun() {
        VenueFixture.startCold()
        verify(!VenueFixture.venueListLoaded())
        const shell = createTemporaryObject(shellComponent, root)
        verify(shell.Window.window !== null)
        tryVerify(function() { return VenueFixture.venueListLoaded() }, 5000)
        tryVerify(function() { const d = child("first_run_dialog"); return d !== null && d.opened }, 3000)
        compare(child("first_run_title").text, "Download venues for IE?")
    }

    // Built while shown (opened straight on the Catches tab), the grid keeps its cards when the
    // tab is hidden.
    function test_catchesGridSurvivesHiding() {
        VenueFixture.start({ venue_first_run_prompt_shown: true })
        VenueFixture.addCatch("c1", 53.3, -6.2)
        const shell = createTemporaryObject(shellComponent, root)
        shell.model.navigationIndex = 1
        const catches = findChild(shell, "tab_catches")
        verify(catches !== null)
        const grid = findChild(catches, "trips_grid")
        tryCompare(grid, "count", 1)
        tryVerify(function() { return grid.itemAtIndex(0) !== null })
        const card = grid.itemAtIndex(0)
        shell.model.navigationIndex = 0
        verify(!catches.visible)
        compare(grid.count, 1)
        shell.model.navigationIndex = 1
        compare(grid.itemAtIndex(0), card)
    }
}
