/*
 * Turns the JSON description into a window: readMainInterface parses it, fitFrameToScreen works
 * out the geometry, and loadMainInterface applies both to a new MainWindow that the caller then
 * owns.
 */
#include "main_interface.h"

#include "main_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarnwick::host {

WindowDescription readMainInterface(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) qFatal("Tarnwick: the main interface file %s is missing", qPrintable(file));
    // Only a file that cannot be opened is fatal. Malformed JSON or absent keys give an empty
    // title and zero numbers.
    const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
    WindowDescription d;
    d.title = o.value(QStringLiteral("title")).toString();
    d.frame = QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                    o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
    d.minimumSize = QSize(o.value(QStringLiteral("minimumWidth")).toInt(), o.value(QStringLiteral("minimumHeight")).toInt());
    return d;
}

QRect fitFrameToScreen(const QRect& frame, const QSize& minimumSize, const QRect& availableArea,
                       const QMargins& windowFrame) {
    // With no primary screen the caller passes an empty area, and the frame is used as read.
    if (availableArea.isEmpty()) return frame;
    const QRect available = availableArea.marginsRemoved(windowFrame);
    // The minimum is applied first and the area last, so the area wins: a frame 640 wide with
    // minimum 800 grows to 800, then is cut to 700 if only 700 is available.
    const int width = std::min(std::max(frame.width(), minimumSize.width()), available.width());
    const int height = std::min(std::max(frame.height(), minimumSize.height()), available.height());
    // Half the spare space goes before the window: 800 wide in an area 1000 wide starting at x 100
    // puts the left edge at 200.
    return {available.x() + (available.width() - width) / 2, available.y() + (available.height() - height) / 2, width,
            height};
}

std::unique_ptr<MainWindow> loadMainInterface(const QString& file) {
    const WindowDescription d = readMainInterface(file);
    auto window = std::make_unique<MainWindow>();
    window->setTitle(d.title);
    window->setMinimumSize(d.minimumSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    window->create(); // the platform window, so its frame margins are known where the platform tells them
    window->setGeometry(fitFrameToScreen(d.frame, d.minimumSize, screen ? screen->availableGeometry() : QRect(),
                                         window->frameMargins()));
    // Runs last, so the hook finds the title, minimum size and geometry already set.
    window->awakeFromNib();
    return window;
}

} // namespace tarnwick::host
