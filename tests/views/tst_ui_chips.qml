import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

TestCase {
    id: testCase
    name: "UiChips"
    width: 600
    height: 400
    when: windowShown
    visible: true

    Column {
        spacing: 8
        Row {
            id: units
            spacing: 8
            ChoiceChip { id: metric; objectName: "units_metric"; text: "Metric"; checked: true }
            ChoiceChip { id: imperial; objectName: "units_imperial"; text: "Imperial" }
        }
        Row {
            spacing: 8
            FilterChip { id: pike; objectName: "filter_pike"; text: "Pike" }
            FilterChip { id: perch; objectName: "filter_perch"; text: "Perch" }
        }
        DeletableChip { id: tag; objectName: "tag_parking"; text: "parking" }
        ExpandableTile {
            id: tile
            objectName: "weather_tile"
            width: 400
            title: "Clear sky · 12–18 °C"
            PlainLabel { objectName: "weather_body"; text: "Wind 12 km/h" }
        }
    }

    SignalSpy { id: deleted; target: tag; signalName: "deleteClicked" }
    SignalSpy { id: tagClicked; target: tag; signalName: "clicked" }
    SignalSpy { id: toggled; target: tile; signalName: "toggled" }

    function init() {
        metric.checked = true
        pike.checked = false
        perch.checked = false
        tile.expanded = false
        deleted.clear()
        tagClicked.clear()
        toggled.clear()
    }

    function test_filterChipsToggleIndependently() {
        mouseClick(pike)
        verify(pike.checked)
        verify(!perch.checked)
        mouseClick(perch)
        verify(pike.checked)
        verify(perch.checked)
        mouseClick(pike)
        verify(!pike.checked)
        verify(perch.checked)
    }

    function test_choiceChipsAreExclusive() {
        mouseClick(imperial)
        verify(imperial.checked)
        verify(!metric.checked)
        // Choosing the chosen one keeps it.
        mouseClick(imperial)
        verify(imperial.checked)
        mouseClick(metric)
        verify(metric.checked)
        verify(!imperial.checked)
    }

    function test_deletableChip() {
        const del = findChild(tag, "tag_parking_delete")
        verify(del.visible)
        mouseClick(del)
        compare(deleted.count, 1)
        compare(tagClicked.count, 0)
        verify(!findChild(pike, "filter_pike_delete").visible)
    }

    function test_expandableTile() {
        const body = findChild(tile, "weather_body")
        verify(!body.visible)
        const collapsed = tile.height
        mouseClick(findChild(tile, "weather_tile_header"))
        verify(tile.expanded)
        compare(toggled.count, 1)
        compare(toggled.signalArguments[0][0], true)
        verify(body.visible)
        tryVerify(function() { return tile.height > collapsed })
        mouseClick(findChild(tile, "weather_tile_header"))
        verify(!tile.expanded)
        verify(!body.visible)
    }
}
