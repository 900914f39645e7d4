#pragma once
// A slippy map made from QML text and shown in a window of its own, as the map tests drive it.

#include "map/slippy_map.h"

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <memory>

namespace tarnwick::testing {

// Makes `qml` (a document whose root is a SlippyMap of `size`) in `engine` and shows it in a new
// window of that size, which owns it. The error text when it cannot; empty once the map is shown.
QString showMap(QQmlEngine& engine, const QByteArray& qml, QSize size, std::unique_ptr<QQuickWindow>& window,
                SlippyMap*& map);

} // namespace tarnwick::testing
