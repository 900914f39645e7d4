#pragma once
// The platform window class the main window derives from: a Qt Quick window with the hook the
// main interface loader calls once the window has been made from its description.

#include <QQuickWindow>

namespace tarnwick::host {

class HostWindow : public QQuickWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWindow* parent = nullptr) : QQuickWindow(parent) {}

    // Called once after the window was made from the main interface file.
    virtual void awakeFromNib() { Q_EMIT awokeFromNib(); }

Q_SIGNALS:
    // The base hook ran.
    void awokeFromNib();
};

} // namespace tarnwick::host
