#pragma once
// The window's one page stack, for view-models and pages that push or pop pages. The frame's root
// registers its stack view; the gate stays at the stack's root and every pushed page lies above it.
//
// QML: `AppNavigator.push("qrc:/Tarnwick/screens/AboutScreen.qml", {})`, `AppNavigator.pop()`.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class AppNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The frame's page host: an item with the functions pushPage(page, properties) and popPage().
    Q_PROPERTY(QQuickItem* host READ host WRITE setHost NOTIFY hostChanged)
public:
    static AppNavigator* instance();
    static AppNavigator* create(QQmlEngine*, QJSEngine*);

    QQuickItem* host() const { return m_host; }
    void setHost(QQuickItem* host);

    // `page`: a QML file URL (text or QUrl) or a Component. False when no host is registered.
    Q_INVOKABLE bool push(const QVariant& page, const QVariantMap& properties = {});
    Q_INVOKABLE bool pop();
signals:
    void hostChanged();

private:
    // Private: Qt 6.4 makes a default-constructible singleton itself instead of calling create(),
    // and QML would then hold a second navigator that C++ pushes never reach.
    AppNavigator() = default;
    QPointer<QQuickItem> m_host;
};

} // namespace tarnwick
