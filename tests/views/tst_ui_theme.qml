import QtQuick
import QtTest
import Tarnwick
import TarnwickTest

TestCase {
    id: testCase
    name: "UiTheme"
    width: 400
    height: 300
    when: windowShown

    function init() {
        Theme.transitionMs = 0
        Theme.seedColor = "#2196F3"
        Theme.dark = false
    }
    function cleanupTestCase() {
        Theme.transitionMs = 200
        Theme.dark = false
    }

    function luminance(c) { c = Qt.color(String(c)); return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b }
    // A copy of the colour shown now (a colour read from a property follows the property).
    function snap(c) { return String(c) }

    function test_lightAndDarkDiffer() {
        const light = { primary: snap(Theme.primary), surface: snap(Theme.surface),
                        onSurface: snap(Theme.onSurface), primaryContainer: snap(Theme.primaryContainer) }
        Theme.dark = true
        verify(snap(Theme.primary) !== light.primary)
        verify(snap(Theme.surface) !== light.surface)
        // Light surfaces carry dark text, dark surfaces light text.
        verify(luminance(light.surface) > luminance(light.onSurface))
        verify(luminance(Theme.surface) < luminance(Theme.onSurface))
        // The dark primary is the lighter tone of the same palette.
        verify(luminance(Theme.primary) > luminance(light.primary))
        verify(luminance(Theme.primaryContainer) < luminance(light.primaryContainer))
    }

    function test_tonesComeFromTheSeed_data() {
        return [
            { tag: "blue", seed: "#2196F3" },
            { tag: "red", seed: "#E53935" },
            { tag: "green", seed: "#43A047" }
        ]
    }
    function test_tonesComeFromTheSeed(data) {
        Theme.seedColor = data.seed
        const seed = Qt.color(data.seed)
        // Hue of the primary role within 20 degrees of the seed's (HSL hue in 0..1).
        let d = Math.abs(Theme.primary.hslHue - seed.hslHue)
        d = Math.min(d, 1 - d)
        verify(d < 20 / 360, "hue distance " + d * 360)
        verify(Theme.primary.hslSaturation > 0.3)
    }

    function test_seedChangeChangesScheme() {
        const blue = snap(Theme.primaryContainer)
        Theme.seedColor = "#E53935"
        verify(snap(Theme.primaryContainer) !== blue)
        // The error colour does not follow the seed.
        const error = snap(Theme.error)
        Theme.seedColor = "#43A047"
        compare(snap(Theme.error), error)
    }

    function test_changeAnimates() {
        Theme.transitionMs = 200
        const light = snap(Theme.surface)
        Theme.dark = true
        // Right after the switch the colours are still (about) the light ones...
        verify(luminance(Theme.surface) > 0.5)
        // ...and reach the dark scheme when the transition ends.
        tryVerify(function() { return luminance(Theme.surface) < 0.15 }, 2000)
        verify(snap(Theme.surface) !== light)
    }

    // The view tests' theme switch hands back the new scheme's own colours, not a step of the
    // blend: the same as a switch with no blend at all.
    function test_switchWaitsForTheBlend() {
        const scheme = () => ({ surface: snap(Theme.surface), onSurface: snap(Theme.onSurface), primary: snap(Theme.primary) })
        const light = scheme()
        Theme.dark = true
        const dark = scheme()
        Theme.dark = false
        Theme.transitionMs = 200
        verify(ThemeSwitch.setDark(true))
        compare(JSON.stringify(scheme()), JSON.stringify(dark))
        // A change made another way is waited for too.
        Theme.dark = false
        verify(ThemeSwitch.blendEnded())
        compare(JSON.stringify(scheme()), JSON.stringify(light))
    }

    Icon {
        id: icon
        name: "water_drop"
        size: 48
    }
    Text {
        id: plain
        text: "water_drop"
        font.pixelSize: 48
    }

    function test_iconRendersByLigature() {
        // A ligature becomes one glyph, far narrower than the word set in a text font.
        verify(icon.contentWidth > 0)
        verify(icon.contentWidth < plain.contentWidth / 3, icon.contentWidth + " vs " + plain.contentWidth)
        verify(icon.contentWidth <= 60)
        compare(icon.font.family, Theme.iconFontFamily)
        compare(Theme.iconFontFamily, "Material Icons")
    }
}
