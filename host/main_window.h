#pragma once
// The main window: made from the main interface file, it embeds the engine's view and registers
// the native halves of the platform services when it is loaded.

#include "host_window.h"

namespace tarnwick::host {

class EngineViewController;

class MainWindow : public HostWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWindow* parent = nullptr) : HostWindow(parent) {}

    void awakeFromNib() override;

    EngineViewController* contentViewController() const { return m_controller; }
    // The window owns the controller; its content takes the controller's preferred size.
    void setContentViewController(EngineViewController* controller);

private:
    EngineViewController* m_controller = nullptr;
};

} // namespace tarnwick::host
