// Key presses Qt Quick Test cannot make: a held key as the window system sends it, the first
// press followed by auto-repeated release and press pairs, then the last release. Reachable from
// QML as the singleton KeyEvents of the module "TarnwickTest".

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tarnwick {

class KeyEvents : public QObject {
    Q_OBJECT
public:
    // Holds `key` down in the window of `item` for `repeats` auto-repeats, the events a few
    // milliseconds apart so what a press opens (a dialog) can open in between.
    Q_INVOKABLE void hold(QQuickItem* item, int key, int repeats, int modifiers = 0) {
        QQuickWindow* window = item ? item->window() : nullptr;
        if (!window) return;
        const auto mods = Qt::KeyboardModifiers(modifiers);
        const QString text = textOf(key);
        send(window, QEvent::KeyPress, key, mods, text, false);
        for (int i = 0; i < repeats; ++i) {
            QTest::qWait(30);
            send(window, QEvent::KeyRelease, key, mods, text, true);
            send(window, QEvent::KeyPress, key, mods, text, true);
        }
        QTest::qWait(30);
        send(window, QEvent::KeyRelease, key, mods, text, false);
        QCoreApplication::processEvents();
    }

    // The rest of a key held since before the item's window saw it: auto-repeated release and
    // press pairs, then the last release.
    Q_INVOKABLE void repeat(QQuickItem* item, int key, int repeats, int modifiers = 0) {
        QQuickWindow* window = item ? item->window() : nullptr;
        if (!window) return;
        const auto mods = Qt::KeyboardModifiers(modifiers);
        const QString text = textOf(key);
        for (int i = 0; i < repeats; ++i) {
            send(window, QEvent::KeyRelease, key, mods, text, true);
            send(window, QEvent::KeyPress, key, mods, text, true);
            QTest::qWait(30);
        }
        send(window, QEvent::KeyRelease, key, mods, text, false);
        QCoreApplication::processEvents();
    }

private:
    static QString textOf(int key) {
        switch (key) {
        case Qt::Key_Return: return QStringLiteral("\r");
        case Qt::Key_Enter: return QStringLiteral("\r");
        case Qt::Key_Space: return QStringLiteral(" ");
        default: return {};
        }
    }
    static void send(QQuickWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text,
                     bool autoRepeat) {
        QKeyEvent event(type, key, mods, text, autoRepeat);
        QGuiApplication::sendEvent(window, &event);
    }
};

} // namespace tarnwick

static void registerKeyEvents() {
    qmlRegisterSingletonType<tarnwick::KeyEvents>(
        "TarnwickTest", 1, 0, "KeyEvents", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::KeyEvents(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerKeyEvents)

#include "key_events.moc"
