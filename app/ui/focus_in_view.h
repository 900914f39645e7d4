#pragma once
// Keeps the item with the keyboard focus in view inside a Flickable: Tab onto a card below the
// panel's edge scrolls the list just far enough to show the card (with `margin` around it), and a
// chip past the end of a sideways row scrolls the row. Focus
// given by a click moves nothing, as the clicked item is already where the pointer is.
//
//     Flickable { id: flick; ... }
//     FocusInView { flickable: flick }

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class FocusInView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(double margin MEMBER m_margin NOTIFY marginChanged)
    // Room kept free at the view's foot as well, for a button floating over it.
    Q_PROPERTY(double footMargin MEMBER m_footMargin NOTIFY marginChanged)

public:
    using QObject::QObject;

    QQuickItem* flickable() const { return m_flickable; }
    void setFlickable(QQuickItem* flickable);

    // Scrolls so that `item`, if it lies in the flickable's content, is in view.
    Q_INVOKABLE void reveal(QQuickItem* item);

signals:
    void flickableChanged();
    void marginChanged();

private:
    void watchWindow(QQuickWindow* window);
    void onFocusMoved();

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_focusConnection;
    double m_margin = 8;
    double m_footMargin = 0;
};

} // namespace tarnwick
