/*
 * Builds a map from QML text, places it in a new window and waits until that window is exposed.
 */
#include "support/shown_map.h"

#include <QQmlComponent>
#include <QTest>

namespace tarnwick::testing {

QString showMap(QQmlEngine& engine, const QByteArray& qml, QSize size, std::unique_ptr<QQuickWindow>& window,
                SlippyMap*& map) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    map = qobject_cast<SlippyMap*>(component.create());
    if (!map) return component.errorString();
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    map->setParentItem(window->contentItem());
    // The parent item only puts the map in the scene; this parent makes the window delete it, so
    // `map` dangles once the window is gone.
    map->setParent(window.get());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return QStringLiteral("the window was never shown");
    return {};
}

} // namespace tarnwick::testing
