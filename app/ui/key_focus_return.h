#pragma once
// Gives the focus ring back when the window comes back. A file dialog (or any other window) takes
// the keys away; when the window is active again Qt Quick hands the focus back to the control
// that had it, but for no reason a control counts as the keyboard's, so its ring stays off while
// the keys are plainly there. When the last input before that was the keyboard, the control that
// has the keys now is told it has them by the keys.
//
//     KeyFocusReturn { item: root }   // once per window, on any item in it

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class KeyFocusReturn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)

public:
    using QObject::QObject;

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);

signals:
    void itemChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    void windowBack();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_activeConnection;
    bool m_byKeys = false;
};

} // namespace tarnwick
