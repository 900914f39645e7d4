#pragma once
// The main interface file (the host resource main_window.json): the main window's title, initial
// frame and minimum size. Loading it makes the main window and calls its awakeFromNib.

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace tarnwick::host {

class MainWindow;

struct WindowDescription {
    QString title;
    QRect frame;
    QSize minimumSize;
};

inline constexpr const char* kMainInterfaceFile = ":/host/main_window.json";

WindowDescription readMainInterface(const QString& file = QString::fromLatin1(kMainInterfaceFile));

std::unique_ptr<MainWindow> loadMainInterface(const QString& file = QString::fromLatin1(kMainInterfaceFile));

} // namespace tarnwick::host
