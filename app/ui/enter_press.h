#pragma once
// Enter presses a control as Space does: the one way for every control that takes Enter (the kit
// buttons and cards, the navigation destinations, chips, legend entries, drop-downs). The style's
// controls take only Space, so a control that should also answer Enter says so:
//
//     T.AbstractButton { EnterPress.enabled: true }
//     DropDown { EnterPress.enabled: !popup.visible }   // an open list keeps its own Enter
//
// Enter or Return then sends the control one press and release of Space, so a checkable control
// toggles, an exclusive one stays checked and a drop-down opens, exactly as with Space. A held
// key presses once: the auto-repeated presses and releases of Enter, Return and Space are taken
// here and go nowhere, so they neither press the control again nor reach a default answer behind
// it. A control that refuses a press (a busy button) refuses Space; Enter follows.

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
