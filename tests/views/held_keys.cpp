// A key held down, as the keyboard sends it: one press, then auto-repeated releases and presses,
// then the last release. QML's TestCase makes no auto-repeated events; the view tests reach this
// as the singleton HeldKeys of "TarnwickTest".

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

class HeldKeys : public QObject {
    Q_OBJECT
public:
    // Holds `key` in the window of `item` (delivered to its focus item) for `repeats` repeats.
    Q_INVOKABLE void hold(QQuickItem* item, int key, int repeats) {
        if (!item || !item->window()) return;
        QQuickWindow* window = item->window();
        send(window, QEvent::KeyPress, key, false);
        for (int i = 0; i < repeats; ++i) {
            send(window, QEvent::KeyRelease, key, true);
            send(window, QEvent::KeyPress, key, true);
        }
        send(window, QEvent::KeyRelease, key, false);
    }

private:
    static void send(QQuickWindow* window, QEvent::Type type, int key, bool autoRepeat) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ")
                           : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QCoreApplication::sendEvent(window, &event);
    }
};

namespace {

void registerHeldKeys() {
    qmlRegisterSingletonType<HeldKeys>("TarnwickTest", 1, 0, "HeldKeys",
                                       [](QQmlEngine*, QJSEngine*) -> QObject* { return new HeldKeys(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerHeldKeys)

#include "held_keys.moc"
