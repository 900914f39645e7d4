import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick
import TarnwickTest

// Pictures of the Home and Catches tabs (grid and calendar) over a small journal, light and
// dark, compact and expanded, saved as PNG files in the working folder for review.
TestCase {
    id: testCase
    name: "JournalScreenshots"
    width: 1200
    height: 820
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 1200
        height: 820
    }

    Component { id: shellComponent; AppShell { anchors.fill: parent } }

    property int savedTransition: 200
    function initTestCase() {
        savedTransition = Theme.transitionMs
        Theme.transitionMs = 0
    }
    function cleanupTestCase() {
        Theme.dark = false
        Theme.transitionMs = savedTransition
        JournalFixture.close()
    }

    function fill() {
        JournalFixture.open("2024-05-20T12:00")
        JournalFixture.addTrip("t1", "2024-05-18T00:00", "Lough Derg", 2, 9, 16)
        JournalFixture.addTrip("t2", "2024-05-11T00:00", "River Suck", 61, 7, 12)
        JournalFixture.addTrip("t3", "2024-05-04T00:00", "Lough Ree", 0, 10, 18)
        JournalFixture.addCatch("a1", "2024-05-18T07:10", "Pike", 6200, 920, "#4f7f5a")
        JournalFixture.addCatch("a2", "2024-05-18T08:30", "Perch", 450, 280, "#7a8f3c")
        JournalFixture.addCatch("a3", "2024-05-18T09:05", "Pike", 3100, 700)
        JournalFixture.addCatch("a4", "2024-05-18T11:40", "Roach", 300, 220)
        JournalFixture.addCatch("a5", "2024-05-18T12:10", "Pike", 2500, 640)
        JournalFixture.addCatch("b1", "2024-05-11T10:00", "Bream", 2800, 480, "#5c6f91")
        JournalFixture.addCatch("b2", "2024-05-11T11:00", "Bream", 2100, 450)
        JournalFixture.addCatch("b3", "2024-05-11T12:00", "Tench", 1900, 430)
        JournalFixture.addCatch("c1", "2024-05-04T09:00", "Trout", 1200, 420, "#8a6d4b")
        JournalFixture.addCatch("d1", "2024-05-02T18:00", "Rudd", 0, 210)
        JournalFixture.addCatch("e1", "2024-04-21T09:00", "Pike", 4800, 860, "#3f6e7d")
        JournalFixture.addCatch("f1", "2024-04-13T09:00", "Perch", 380, 250)
        JournalFixture.addPendingPhotos(2)
    }

    function shoot(file) {
        mouseMove(root, root.width - 1, root.height - 1)
        wait(400) // images decode, animations settle
        let done = false
        let saved = false
        verify(root.grabToImage(function(result) {
            saved = result.saveToFile(file)
            done = true
        }))
        tryVerify(function() { return done }, 5000)
        verify(saved, file)
    }

    function test_tabs_data() {
        return [
            { tag: "light_compact", dark: false, width: 420, height: 820 },
            { tag: "dark_compact", dark: true, width: 420, height: 820 },
            { tag: "light_expanded", dark: false, width: 1200, height: 820 },
            { tag: "dark_expanded", dark: true, width: 1200, height: 820 }
        ]
    }
    function test_tabs(data) {
        Theme.dark = data.dark
        root.width = data.width
        root.height = data.height
        fill()
        const shell = createTemporaryObject(shellComponent, root)
        shell.windowWidth = data.width
        shell.model.navigationIndex = 0
        shoot("home_" + data.tag + ".png")
        // Reached by the keys, the mini calendar's next-month arrow is scrolled into view with its ring.
        const next = findChild(shell, "home_cal_next")
        if (next) {
            next.forceActiveFocus(Qt.TabFocusReason)
            shoot("home_keys_calendar_" + data.tag + ".png")
            next.focus = false
        }
        shell.model.navigationIndex = 1
        shoot("catches_grid_" + data.tag + ".png")
        const trips = findChild(shell, "tab_catches")
        trips.model.showCalendar = true
        trips.model.calendarDaySelected(new Date(2024, 4, 18))
        shoot("catches_calendar_" + data.tag + ".png")
    }
}
