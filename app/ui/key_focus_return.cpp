#include "ui/key_focus_return.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace tarnwick {

void KeyFocusReturn::setItem(QQuickItem* item) {
    if (item == m_item) return;
    disconnect(m_windowConnection);
    m_item = item;
    if (m_item) m_windowConnection = connect(m_item, &QQuickItem::windowChanged, this, &KeyFocusReturn::watchWindow);
    watchWindow(m_item ? m_item->window() : nullptr);
    emit itemChanged();
}

void KeyFocusReturn::watchWindow(QQuickWindow* window) {
    if (window == m_window) return;
    disconnect(m_activeConnection);
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (!m_window) return;
    m_window->installEventFilter(this);
    m_activeConnection = connect(m_window, &QWindow::activeChanged, this, [this] {
        // The focus settles inside the window first.
        if (m_window && m_window->isActive()) QTimer::singleShot(0, this, &KeyFocusReturn::windowBack);
    });
}

bool KeyFocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::KeyPress: m_byKeys = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: m_byKeys = false; break;
        default: break;
        }
    }
    return false;
}

void KeyFocusReturn::windowBack() {
    if (!m_window || !m_window->isActive() || !m_byKeys) return;
    QQuickItem* item = m_window->activeFocusItem();
    if (!item) return;
    // Controls tell the keyboard's focus by their reason; the reason alone changes, so nothing
    // loses the focus on the way (an open suggestion list stays open).
    const QVariant visual = item->property("visualFocus");
    if (visual.isValid() && !visual.toBool()) item->setProperty("focusReason", int(Qt::TabFocusReason));
}

} // namespace tarnwick
