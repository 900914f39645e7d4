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

// The interface file's frame made to fit the screen's available area: no larger than it (nor
// smaller than the minimum, unless the area itself is smaller), and centred in it, so a small
// screen shows the whole window. The frame is the window's content; the window's own frame (title
// bar, borders) is given as margins and also kept inside the area.
QRect fitFrameToScreen(const QRect& frame, const QSize& minimumSize, const QRect& available,
                       const QMargins& windowFrame = {});

WindowDescription readMainInterface(const QString& file = QString::fromLatin1(kMainInterfaceFile));

std::unique_ptr<MainWindow> loadMainInterface(const QString& file = QString::fromLatin1(kMainInterfaceFile));

} // namespace tarnwick::host
