#pragma once
// Puts a shown snack bar's buttons into the window's Tab order: after the last control on
// Tab, before the first on Shift+Tab, and out again at its ends. The bar is a popup, which Qt
// Quick's focus chain never enters from outside, so the window's Tab and Shift+Tab are read
// before delivery: only where the chain would wrap round (from a control on the page, not inside
// a sheet or dialog) do the keys go to the bar instead. The bar never takes them otherwise.
//
//     SnackBarTabStops {
//         item: bar.contentItem; active: bar.hasButtons
//         first: …; last: …; origin: bar._returnTo
//         onEnterRequested: (forward) => …; onLeaveRequested: (target, forward) => …
//     }

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class SnackBarTabStops : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Any item in the window; the window is watched through it.
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)
    Q_PROPERTY(QQuickItem* first MEMBER m_first NOTIFY stopsChanged)
    Q_PROPERTY(QQuickItem* last MEMBER m_last NOTIFY stopsChanged)
    // The control the keys came from; the bar is left towards its chain's ends.
    Q_PROPERTY(QQuickItem* origin MEMBER m_origin NOTIFY stopsChanged)

public:
    using QObject::QObject;

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);

    // Whether `a` comes before `b` in the order Qt Quick's focus chain walks the item tree.
    static bool before(const QQuickItem* a, const QQuickItem* b);
    // The chain's first and last controls, walking from `from` until the chain wraps round.
    static std::pair<QQuickItem*, QQuickItem*> ends(QQuickItem* from);

signals:
    void itemChanged();
    void activeChanged();
    void stopsChanged();
    // The keys go onto the bar: its first button for Tab, its last for Shift+Tab.
    void enterRequested(bool forward);
    // The keys leave the bar for `target` (none: the page the bar stands over).
    void leaveRequested(QQuickItem* target, bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    bool tab(bool forward);

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_first, m_last, m_origin;
    QMetaObject::Connection m_windowConnection;
    bool m_active = false;
};

} // namespace tarnwick
