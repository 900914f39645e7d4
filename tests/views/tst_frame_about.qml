import QtQuick
import QtQuick.Controls
import QtTest
import Tarnwick

// The about page, the questions and answers, and the species figures.
TestCase {
    id: testCase
    name: "FrameAbout"
    width: 800
    height: 900
    when: windowShown
    visible: true

    WindowRoot {
        id: root
        width: 800
        height: 900
        StackView {
            id: stack
            anchors.fill: parent
        }
    }
    Component { id: about; AboutScreen {} }
    Component { id: faq; FaqScreen {} }
    Component {
        id: figures
        Row {
            width: 120
            SpeciesStatColumn { objectName: "top_species"; width: 120; value: "Atlantic salmon of remarkable size and age"; label: "Top Species" }
            IconStat { objectName: "pb_weight"; iconName: "scale"; value: "4.2 kg"; label: "PB weight" }
        }
    }

    function cleanup() {
        stack.clear(StackView.Immediate)
        Theme.dark = false
    }

    function texts(item) {
        let out = []
        const walk = function(node) {
            if (node.text !== undefined && typeof node.text === "string" && node.text !== "") out.push(node.text)
            for (let i = 0; i < node.children.length; ++i) walk(node.children[i])
        }
        walk(item)
        return out
    }

    function test_aboutTexts() {
        const page = stack.push(about, {}, StackView.Immediate)
        const shown = texts(page)
        for (const t of ["About", "Tarnwick", "v1.0.0+1",
                         "A personal fishing log with photo GPS extraction, weather tracking, and venue management.",
                         "Version", "1.0.0", "Build", "1", "Channel", "Stable", "Platform"])
            verify(shown.indexOf(t) >= 0, t)
    }

    function test_faqEntries() {
        const page = stack.push(faq, {}, StackView.Immediate)
        compare(findChild(page, "page_title").text, "FAQ")
        compare(page.entries.length, 9)
        compare(page.entries[0].question, "Where are my photos and catches stored?")
        compare(page.entries[3].answer, "Photos without location information become \"pending photos.\" You can review them in the app and assign a venue manually before they become full catch entries.")
        verify(page.entries[7].answer.indexOf("any standard tool \u2014 copy it") >= 0)
        verify(page.entries[8].answer.indexOf("Historical weather data \u2014 temperature") >= 0)

        const list = findChild(page, "faq_list")
        tryVerify(function() { return findChild(list, "faq_entry_1") !== null })
        const first = findChild(list, "faq_entry_0")
        const second = findChild(list, "faq_entry_1")
        verify(!first.expanded && !second.expanded)
        mouseClick(findChild(first, "faq_entry_0_header"))
        verify(first.expanded)
        verify(!second.expanded)
        verify(findChild(first, "faq_answer_0").visible)
        compare(findChild(first, "faq_answer_0").textFormat, Text.PlainText)
    }

    function test_longSpeciesNameElides() {
        const row = createTemporaryObject(figures, testCase)
        const value = findChild(row, "top_species_value")
        verify(value.truncated)
        compare(value.lineCount, 1)
    }
}
