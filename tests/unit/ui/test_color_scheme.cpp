/*
 * Checks the colour maths behind the UI theme: schemes built from a seed colour, the tonal palette
 * under them, blending of two schemes, and the theme object that animates between them. The
 * data-driven tests build a scheme from each seed and measure it by tone, contrast, hue and chroma
 * rather than by fixed colour values. The last test works on the shared theme instance and expects
 * it untouched, since it starts by checking the default seed, the light scheme and the transition
 * time.
 */
#include "ui/color_scheme.h"
#include "ui/theme.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using tarnwick::ColorRole;
using tarnwick::ColorScheme;
namespace cm = tarnwick::color_math;

namespace {
// Takes the shorter way round the colour circle, so the result lies between 0 and 180. For 350 and
// 10 the plain difference is 340, and min(340, 20) gives 20.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}
} // namespace

class TestColorScheme : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the function of the same name without _data once per row added here: four
    // seeds, light and dark, make eight runs. Grey is a seed here but not in the hue test, because
    // a grey has no meaningful hue.
    void rolesSitAtTheirTones_data() {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<bool>("dark");
        const QList<QPair<const char*, QColor>> seeds = {
            {"material blue", QColor(0x21, 0x96, 0xF3)},
            {"red", QColor(0xE5, 0x39, 0x35)},
            {"green", QColor(0x43, 0xA0, 0x47)},
            {"grey", QColor(0x80, 0x80, 0x80)}};
        for (const auto& [name, color] : seeds) {
            QTest::addRow("%s light", name) << color << false;
            QTest::addRow("%s dark", name) << color << true;
        }
    }
    void rolesSitAtTheirTones() {
        QFETCH(QColor, seed);
        QFETCH(bool, dark);
        const ColorScheme s = ColorScheme::fromSeed(seed, dark);
        auto tone = [&](ColorRole r) { return cm::lstarOf(s[r]); };
        // In dark mode primary passes between 78.5 and 81.5, in light mode between 38.5 and 41.5.
        // The slack is needed because 8-bit channels can't hit a tone exactly. The message prints
        // the measured tone on failure.
        QVERIFY2(std::abs(tone(ColorRole::primary) - (dark ? 80 : 40)) < 1.5, qPrintable(QString::number(tone(ColorRole::primary))));
        QVERIFY(std::abs(tone(ColorRole::primaryContainer) - (dark ? 30 : 90)) < 1.5);
        QVERIFY(std::abs(tone(ColorRole::surface) - (dark ? 6 : 98)) < 1.5);
        QVERIFY(std::abs(tone(ColorRole::outline) - (dark ? 60 : 50)) < 1.5);

        // Text on its colour stays readable (WCAG AA for normal text, AAA on surfaces).
        QVERIFY(cm::contrastRatio(s[ColorRole::onPrimary], s[ColorRole::primary]) >= 4.5);
        QVERIFY(cm::contrastRatio(s[ColorRole::onPrimaryContainer], s[ColorRole::primaryContainer]) >= 4.5);
        QVERIFY(cm::contrastRatio(s[ColorRole::onSecondaryContainer], s[ColorRole::secondaryContainer]) >= 4.5);
        QVERIFY(cm::contrastRatio(s[ColorRole::onError], s[ColorRole::error]) >= 4.5);
        QVERIFY(cm::contrastRatio(s[ColorRole::onSurface], s[ColorRole::surface]) >= 7.0);
        QVERIFY(cm::contrastRatio(s[ColorRole::onSurfaceVariant], s[ColorRole::surfaceContainerHighest]) >= 4.5);
        QVERIFY(cm::contrastRatio(s[ColorRole::onInverseSurface], s[ColorRole::inverseSurface]) >= 7.0);

        // Container tones step away from the surface: darker in light mode, lighter in dark mode.
        const ColorRole containers[] = {ColorRole::surfaceContainerLowest, ColorRole::surfaceContainerLow,
                                        ColorRole::surfaceContainer, ColorRole::surfaceContainerHigh,
                                        ColorRole::surfaceContainerHighest};
        // Compares each container with the one before it, hence the start at 1. The comparison is
        // strict, so two neighbours of equal tone fail as well.
        for (int i = 1; i < 5; ++i) {
            if (dark) QVERIFY(tone(containers[i]) > tone(containers[i - 1]));
            else QVERIFY(tone(containers[i]) < tone(containers[i - 1]));
        }
    }

    void primaryKeepsTheSeedsHue_data() {
        QTest::addColumn<QColor>("seed");
        QTest::newRow("material blue") << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("red") << QColor(0xE5, 0x39, 0x35);
        QTest::newRow("green") << QColor(0x43, 0xA0, 0x47);
        QTest::newRow("purple") << QColor(0x9C, 0x27, 0xB0);
    }
    // Runs both modes for each seed. The tertiary check takes the distance first and then compares
    // it with 60: a seed at hue 250 and a container at 310 give 60 - 60 = 0. The distance has no
    // sign, so it fixes the size of the turn, not its direction.
    void primaryKeepsTheSeedsHue() {
        QFETCH(QColor, seed);
        for (bool dark : {false, true}) {
            const ColorScheme s = ColorScheme::fromSeed(seed, dark);
            for (ColorRole r : {ColorRole::primary, ColorRole::primaryContainer, ColorRole::secondaryContainer}) {
                const double d = hueDistance(cm::okHueOf(s[r]), cm::okHueOf(seed));
                QVERIFY2(d < 8.0, qPrintable(ColorScheme::roleName(r) + QStringLiteral(": ") + QString::number(d)));
            }
            // The tertiary palette is the seed's hue turned by 60 degrees.
            QVERIFY(std::abs(hueDistance(cm::okHueOf(s[ColorRole::tertiaryContainer]), cm::okHueOf(seed)) - 60) < 8.0);
        }
        // Primary is vivid, the neutral surface barely tinted.
        const ColorScheme light = ColorScheme::fromSeed(seed, false);
        // These two limits are checked on the light scheme only.
        QVERIFY(cm::okChromaOf(light[ColorRole::primary]) > 0.1);
        QVERIFY(cm::okChromaOf(light[ColorRole::surface]) < 0.02);
    }

    void lightAndDarkDiffer() {
        const QColor seed(0x21, 0x96, 0xF3);
        const ColorScheme light = ColorScheme::fromSeed(seed, false);
        const ColorScheme dark = ColorScheme::fromSeed(seed, true);
        for (std::size_t i = 0; i < tarnwick::kColorRoleCount; ++i) {
            // Walking the roles by index needs the enumerators to run without gaps from 0 to
            // kColorRoleCount - 1.
            const auto role = static_cast<ColorRole>(i);
            if (role == ColorRole::shadow || role == ColorRole::scrim) continue; // black in both
            QVERIFY2(light[role] != dark[role], qPrintable(ColorScheme::roleName(role)));
        }
    }

    void paletteEnds() {
        const tarnwick::TonalPalette p = tarnwick::TonalPalette::fromColor(QColor(0x21, 0x96, 0xF3));
        QCOMPARE(p.tone(0), QColor(0, 0, 0));
        QCOMPARE(p.tone(100), QColor(255, 255, 255));
        // Tones rise monotonically.
        double last = -1;
        // Starting from -1 lets tone 0, whose lightness is 0, pass the strict comparison. The
        // steps 0, 5, ... 100 must each be lighter than the one before.
        for (int t = 0; t <= 100; t += 5) {
            const double l = cm::lstarOf(p.tone(t));
            QVERIFY(l > last);
            last = l;
        }
    }

    void mixBlendsEveryRole() {
        const ColorScheme a = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), false);
        const ColorScheme b = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), true);
        for (std::size_t i = 0; i < tarnwick::kColorRoleCount; ++i) {
            const auto role = static_cast<ColorRole>(i);
            // The ends of the blend must give back the inputs exactly. Comparing rgba() looks at
            // 8-bit channels, whereas QColor's own comparison would also see differences in its
            // finer internal values.
            QCOMPARE(ColorScheme::mix(a, b, 0)[role].rgba(), a[role].rgba());
            QCOMPARE(ColorScheme::mix(a, b, 1)[role].rgba(), b[role].rgba());
        }
        // The light surface is near tone 98 and the dark one near 6, so a real blend has to fall
        // strictly between them.
        const QColor half = ColorScheme::mix(a, b, 0.5)[ColorRole::surface];
        QVERIFY(half.lightnessF() < a[ColorRole::surface].lightnessF());
        QVERIFY(half.lightnessF() > b[ColorRole::surface].lightnessF());
    }

    void themeSwitchesAndAnimates() {
        auto* theme = tarnwick::Theme::instance();
        QCOMPARE(theme->seedColor(), QColor::fromRgba(tarnwick::Theme::kDefaultSeed));
        QCOMPARE(theme->primary(), ColorScheme::fromSeed(theme->seedColor(), false)[ColorRole::primary]);
        QCOMPARE(theme->transitionMs(), 200);
        // The spy must exist before setDark, or the first steps of the transition would go
        // uncounted.
        QSignalSpy changes(theme, &tarnwick::Theme::colorsChanged);
        theme->setDark(true);
        // Heading for the dark scheme, not there yet.
        QCOMPARE(theme->target()[ColorRole::surface], ColorScheme::fromSeed(theme->seedColor(), true)[ColorRole::surface]);
        // Read before the event loop has run, so the animated colour still differs from the
        // target. The next line spins the event loop until the two meet.
        QVERIFY(theme->surface() != theme->target()[ColorRole::surface]);
        QTRY_COMPARE(theme->surface(), theme->target()[ColorRole::surface]);
        QVERIFY(changes.count() >= 2); // steps in between
        // With no transition time the new colours must be there when setDark returns, so a plain
        // QCOMPARE without waiting is enough.
        theme->setTransitionMs(0);
        theme->setDark(false);
        QCOMPARE(theme->surface(), ColorScheme::fromSeed(theme->seedColor(), false)[ColorRole::surface]);
        QCOMPARE(theme->iconFontFamily(), QStringLiteral("Material Icons"));
    }
};

// The test needs an application object, since the animated theme change only advances while an
// event loop runs.
QTEST_MAIN(TestColorScheme)
#include "test_color_scheme.moc"
