#include "ui/enter_press.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace tarnwick {

namespace {
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

EnterPress::EnterPress(QObject* target) : QObject(target), m_target(qobject_cast<QQuickItem*>(target)) {}

void EnterPress::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    if (m_target) {
        if (on) m_target->installEventFilter(this);
        else m_target->removeEventFilter(this);
    }
    emit enabledChanged();
}

bool EnterPress::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = isEnter(key->key());
    if (!enter && key->key() != Qt::Key_Space) return false;
    // Keys held with a modifier belong to shortcuts, not to this control.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->isAutoRepeat()) {
        event->accept();
        return true;
    }
    if (!enter) return false;
    if (event->type() == QEvent::KeyPress) {
        // The whole press at once: the focus may move when the control acts (a page opens), and
        // the release of Enter would then reach another item.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(m_target, &press);
        if (m_target) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(m_target, &release);
        }
    }
    event->accept();
    return true;
}

} // namespace tarnwick
