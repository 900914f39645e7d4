#include "main_window.h"

#include "engine_view_controller.h"
#include "generated_plugin_registrant.h"

namespace tarnwick::host {

void MainWindow::awakeFromNib() {
    auto* controller = new EngineViewController();
    // Setting the content resizes the window to the engine view; the frame of the interface file
    // is what the angler should see, so it is put back.
    const QRect frame = geometry();
    setContentViewController(controller);
    setGeometry(frame);
    requestUpdate();
    RegisterGeneratedPlugins(controller);
    HostWindow::awakeFromNib();
}

void MainWindow::setContentViewController(EngineViewController* controller) {
    if (m_controller == controller) return;
    delete m_controller;
    m_controller = controller;
    if (!controller) return;
    controller->setParent(this);
    resize(controller->preferredSize());
}

} // namespace tarnwick::host
