/*
 * Gives QML bindings and C++ code one shared, live set of colours and fonts. The colour getters
 * read m_current, the scheme on display, and their properties share the signal colorsChanged, so
 * one emission refreshes every colour binding. A new mode or seed leads to retarget(), which picks
 * a new m_target and lets m_transition move m_current there from m_from. Fonts are built on demand
 * from a fixed size and weight, hence CONSTANT properties without a signal.
 */
#pragma once
// The application's colours and type scale for QML: `Theme.primary`, `Theme.titleLarge`, ...
//
// The scheme is generated from the seed colour for the light or the dark mode. Switching mode or
// seed blends every colour over `transitionMs` (200 ms), so bindings on Theme colours animate
// without a Behavior of their own.

#include "ui/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

// The private constructor makes the QML engine obtain this singleton through create(). A public
// default constructor would take precedence, and each engine would then build a Theme of its own
// beside the one C++ uses.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor seedColor READ seedColor WRITE setSeedColor NOTIFY seedColorChanged)
    Q_PROPERTY(int transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitionMsChanged)
    // Whether the platform's own palette is dark (for the "system" theme mode).
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)

    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)

public:
    // The application's seed, the material blue.
    static constexpr QRgb kDefaultSeed = 0xFF2196F3;

    // The one instance for the program (QML and C++ share it).
    static Theme* instance();
    // The factory the QML engine calls for a singleton. It ignores both arguments and hands out
    // instance(), so each engine in the program gets the same object.
    static Theme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool dark() const { return m_dark; }
    // Setting the present value again emits nothing and leaves a running transition alone.
    void setDark(bool dark);
    QColor seedColor() const { return m_seed; }
    // An invalid colour, such as a default-constructed QColor, is ignored and the old seed stays.
    void setSeedColor(const QColor& seed);
    int transitionMs() const { return m_transitionMs; }
    void setTransitionMs(int ms);
    // Read from the application palette on each call: a window background with lightness below 0.5
    // counts as dark. The class does not feed it into dark, so a caller that follows the system
    // has to listen to systemDarkChanged and call setDark().
    bool systemDark() const;
    QString iconFontFamily() const { return m_iconFontFamily; }

    // The colours shown now (mid-transition: the blend).
    const ColorScheme& current() const { return m_current; }
    // The scheme the theme is heading to.
    const ColorScheme& target() const { return m_target; }

    // The colour with another opacity (0..1), for muted text and overlays.
    Q_INVOKABLE QColor withAlpha(const QColor& color, qreal alpha) const;

    // Each getter returns the colour of its role from m_current, so a read during a transition
    // gives an intermediate colour. A new role needs a ColorRole entry, a getter and a property
    // notified by colorsChanged; without that signal its bindings would keep their first colour.
    QColor primary() const { return m_current[ColorRole::primary]; }
    QColor onPrimary() const { return m_current[ColorRole::onPrimary]; }
    QColor primaryContainer() const { return m_current[ColorRole::primaryContainer]; }
    QColor onPrimaryContainer() const { return m_current[ColorRole::onPrimaryContainer]; }
    QColor secondary() const { return m_current[ColorRole::secondary]; }
    QColor onSecondary() const { return m_current[ColorRole::onSecondary]; }
    QColor secondaryContainer() const { return m_current[ColorRole::secondaryContainer]; }
    QColor onSecondaryContainer() const { return m_current[ColorRole::onSecondaryContainer]; }
    QColor tertiary() const { return m_current[ColorRole::tertiary]; }
    QColor onTertiary() const { return m_current[ColorRole::onTertiary]; }
    QColor tertiaryContainer() const { return m_current[ColorRole::tertiaryContainer]; }
    QColor onTertiaryContainer() const { return m_current[ColorRole::onTertiaryContainer]; }
    QColor error() const { return m_current[ColorRole::error]; }
    QColor onError() const { return m_current[ColorRole::onError]; }
    QColor errorContainer() const { return m_current[ColorRole::errorContainer]; }
    QColor onErrorContainer() const { return m_current[ColorRole::onErrorContainer]; }
    QColor surface() const { return m_current[ColorRole::surface]; }
    QColor onSurface() const { return m_current[ColorRole::onSurface]; }
    QColor surfaceVariant() const { return m_current[ColorRole::surfaceVariant]; }
    QColor onSurfaceVariant() const { return m_current[ColorRole::onSurfaceVariant]; }
    QColor surfaceDim() const { return m_current[ColorRole::surfaceDim]; }
    QColor surfaceBright() const { return m_current[ColorRole::surfaceBright]; }
    QColor surfaceContainerLowest() const { return m_current[ColorRole::surfaceContainerLowest]; }
    QColor surfaceContainerLow() const { return m_current[ColorRole::surfaceContainerLow]; }
    QColor surfaceContainer() const { return m_current[ColorRole::surfaceContainer]; }
    QColor surfaceContainerHigh() const { return m_current[ColorRole::surfaceContainerHigh]; }
    QColor surfaceContainerHighest() const { return m_current[ColorRole::surfaceContainerHighest]; }
    QColor outline() const { return m_current[ColorRole::outline]; }
    QColor outlineVariant() const { return m_current[ColorRole::outlineVariant]; }
    QColor inverseSurface() const { return m_current[ColorRole::inverseSurface]; }
    QColor onInverseSurface() const { return m_current[ColorRole::onInverseSurface]; }
    QColor inversePrimary() const { return m_current[ColorRole::inversePrimary]; }
    QColor shadow() const { return m_current[ColorRole::shadow]; }
    QColor scrim() const { return m_current[ColorRole::scrim]; }

    // The type scale: size in pixels, then weight, where 400 is normal and 500 is medium. Each
    // call builds a new QFont that keeps the application's default family.
    QFont displayLarge() const { return typeFont(57, 400); }
    QFont displayMedium() const { return typeFont(45, 400); }
    QFont displaySmall() const { return typeFont(36, 400); }
    QFont headlineLarge() const { return typeFont(32, 400); }
    QFont headlineMedium() const { return typeFont(28, 400); }
    QFont headlineSmall() const { return typeFont(24, 400); }
    QFont titleLarge() const { return typeFont(22, 400); }
    // Medium weight sets the smaller titles apart from body text of the same size: titleMedium and
    // bodyLarge are both 16 pixels.
    QFont titleMedium() const { return typeFont(16, 500); }
    QFont titleSmall() const { return typeFont(14, 500); }
    QFont bodyLarge() const { return typeFont(16, 400); }
    QFont bodyMedium() const { return typeFont(14, 400); }
    QFont bodySmall() const { return typeFont(12, 400); }
    QFont labelLarge() const { return typeFont(14, 500); }
    QFont labelMedium() const { return typeFont(12, 500); }
    QFont labelSmall() const { return typeFont(11, 500); }

Q_SIGNALS:
    void darkChanged();
    void seedColorChanged();
    void transitionMsChanged();
    // Emitted on each palette change of the application, even if systemDark() gives the same
    // answer as before.
    void systemDarkChanged();
    // Emitted for each step of a transition and once more when it finishes, or a single time when
    // the duration is 0. Handlers should be cheap, as they run at the animation's frame rate.
    void colorsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Theme(QObject* parent = nullptr);
    // Call after m_dark or m_seed has changed. It computes the target scheme from both and either
    // jumps to it or animates.
    void retarget();
    static QFont typeFont(int pixelSize, int weight);

    // m_dark and m_seed are the input from which a scheme is made. The constructor computes the
    // first scheme from these defaults, so the theme starts with its colours in place and without
    // a blend.
    bool m_dark = false;
    QColor m_seed = QColor::fromRgba(kDefaultSeed);
    int m_transitionMs = 200;
    QString m_iconFontFamily;
    // The blend runs from m_from to m_target. m_from is a copy of the colours on display when the
    // change came, which need not be a pure light or dark scheme: a switch back to light halfway
    // through darkening starts from the half-dark colours.
    ColorScheme m_from;
    ColorScheme m_target;
    ColorScheme m_current;
    // Runs from 0.0 to 1.0, eased at both ends, and supplies the blend argument of
    // ColorScheme::mix(). With 200 ms, the value is 0.125 after 50 ms (2 * 0.25 * 0.25) and 0.5
    // after 100 ms.
    QVariantAnimation m_transition;
};

} // namespace tarnwick
