/*
 * Keeps one set of colours on display and moves it smoothly when the mode or the seed changes.
 * Both setters store their input, announce it and call retarget(), which starts m_transition from
 * the colours on display. Each animation step writes a blend into m_current and emits
 * colorsChanged(), which makes QML bindings read the colour getters again. Platform palette
 * changes come in separately, through an event filter on the application, and leave dark and the
 * colours as they are.
 */
#include "ui/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace tarnwick {

Theme* Theme::instance() {
    static Theme* theme = [] {
        auto* t = new Theme(QCoreApplication::instance());
        return t;
    }();
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    Theme* theme = instance();
    // One instance outlives every engine; no engine may delete it.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

Theme::Theme(QObject* parent) : QObject(parent) {
    // addApplicationFont() returns -1 on failure; the fixed name then lets an installed font of
    // that family serve instead.
    const int font = QFontDatabase::addApplicationFont(QStringLiteral(":/tarnwick/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = font >= 0 ? QFontDatabase::applicationFontFamilies(font) : QStringList();
    m_iconFontFamily = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();

    m_target = ColorScheme::fromSeed(m_seed, m_dark);
    m_from = m_target;
    m_current = m_target;

    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_current = ColorScheme::mix(m_from, m_target, value.toDouble());
        Q_EMIT colorsChanged();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        // Ends on the exact target scheme, whatever the last blend gave.
        m_current = m_target;
        Q_EMIT colorsChanged();
    });

    if (qApp) qApp->installEventFilter(this);
}

void Theme::setDark(bool dark) {
    if (dark == m_dark) return;
    m_dark = dark;
    // Handlers of this signal see the new mode but still the old target() and colours, since
    // retarget() runs after it.
    Q_EMIT darkChanged();
    retarget();
}

void Theme::setSeedColor(const QColor& seed) {
    if (seed == m_seed || !seed.isValid()) return;
    m_seed = seed;
    Q_EMIT seedColorChanged();
    retarget();
}

void Theme::setTransitionMs(int ms) {
    // Clamped before the comparison, so -50 while the value is already 0 emits nothing.
    ms = std::max(ms, 0);
    if (ms == m_transitionMs) return;
    m_transitionMs = ms;
    Q_EMIT transitionMsChanged();
}

bool Theme::systemDark() const {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

QColor Theme::withAlpha(const QColor& color, qreal alpha) const {
    QColor c = color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) Q_EMIT systemDarkChanged();
    return QObject::eventFilter(watched, event);
}

void Theme::retarget() {
    // A change during a transition starts from the colours shown at that moment.
    m_transition.stop();
    m_from = m_current;
    m_target = ColorScheme::fromSeed(m_seed, m_dark);
    if (m_transitionMs == 0) {
        m_current = m_target;
        Q_EMIT colorsChanged();
        return;
    }
    m_transition.setDuration(m_transitionMs);
    m_transition.start();
}

QFont Theme::typeFont(int pixelSize, int weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace tarnwick
