#include "main_interface.h"

#include "main_window.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarnwick::host {

WindowDescription readMainInterface(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) qFatal("Tarnwick: the main interface file %s is missing", qPrintable(file));
    const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
    WindowDescription d;
    d.title = o.value(QStringLiteral("title")).toString();
    d.frame = QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                    o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
    d.minimumSize = QSize(o.value(QStringLiteral("minimumWidth")).toInt(), o.value(QStringLiteral("minimumHeight")).toInt());
    return d;
}

std::unique_ptr<MainWindow> loadMainInterface(const QString& file) {
    const WindowDescription d = readMainInterface(file);
    auto window = std::make_unique<MainWindow>();
    window->setTitle(d.title);
    window->setMinimumSize(d.minimumSize);
    window->setGeometry(d.frame);
    window->awakeFromNib();
    return window;
}

} // namespace tarnwick::host
