#pragma once
// Enter presses a control as Space does. The style's buttons, chips, delegates and drop-downs
// take only Space, so a control that should also answer Enter says so:
//
//     T.AbstractButton { EnterPress.enabled: true }
//     DropDown { EnterPress.enabled: !popup.visible }   // an open list keeps its own Enter
//
// Enter or Return then sends the control one press and release of Space, so a checkable control
// toggles and an exclusive one stays checked, exactly as with Space.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace tarnwick {

class EnterPress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An attached property: EnterPress.enabled")
    QML_ATTACHED(EnterPress)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit EnterPress(QObject* target);

    static EnterPress* qmlAttachedProperties(QObject* target) { return new EnterPress(target); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    void enabledChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> m_target;
    bool m_enabled = false;
};

} // namespace tarnwick
