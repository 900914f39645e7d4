#include "app_navigator.h"

#include <QQmlEngine>

namespace tarnwick {

AppNavigator* AppNavigator::instance() {
    static AppNavigator* navigator = [] {
        auto* n = new AppNavigator();
        // Shared by every engine of the process; QML must not delete it.
        QQmlEngine::setObjectOwnership(n, QQmlEngine::CppOwnership);
        return n;
    }();
    return navigator;
}

AppNavigator* AppNavigator::create(QQmlEngine*, QJSEngine*) { return instance(); }

void AppNavigator::setHost(QQuickItem* host) {
    // The QML engine may make an instance of its own for the singleton; C++ view-models push
    // through instance(), so that one learns of the host too.
    if (this != instance()) instance()->setHost(host);
    if (m_host == host) return;
    m_host = host;
    emit hostChanged();
}

bool AppNavigator::push(const QVariant& page, const QVariantMap& properties) {
    if (!m_host) return false;
    return QMetaObject::invokeMethod(m_host, "pushPage", Q_ARG(QVariant, page), Q_ARG(QVariant, QVariant(properties)));
}

bool AppNavigator::pop() {
    if (!m_host) return false;
    return QMetaObject::invokeMethod(m_host, "popPage");
}

} // namespace tarnwick
