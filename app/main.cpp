// App's entry point and application frame.

#include "app_entry.h"

#include "platform/platform.h"
#include "platform/plugin_registry.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

extern "C" int tarnwick_app_main(QQuickWindow* window, tarnwick::platform::PluginRegistry* registry) {
    using namespace tarnwick;
    static QElapsedTimer coldStart;
    coldStart.start();

    if (registry) platform::setServices(registry->services());
    platform::installDefaults();

    // The views are drawn with the Material style unless the environment asks for another.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) QQuickStyle::setStyle(QStringLiteral("Material"));

    auto* engine = new QQmlEngine(window);
    engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tarnwick/Main.qml")));
    QObject* root = component.create();
    if (!root) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        item->setParentItem(window->contentItem());
        item->setParent(window);
    }
    return 0;
}
