/*
 * Brings the program up in one fixed order of locals, so teardown runs in reverse: the window is
 * destroyed before the delegate and the QApplication.
 */
#include "application_main.h"

#include "app_delegate.h"
#include "engine_view_controller.h"
#include "main_interface.h"
#include "main_window.h"

#include <QApplication>

namespace tarnwick::host {

int applicationMain(int argc, char** argv) {
    // A widgets application: the folder and file pickers are widget dialogs.
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));

    AppDelegate delegate;
    delegate.attach(application);
    const std::unique_ptr<MainWindow> window = loadMainInterface();
    window->show();
    // A failed start skips the event loop and exits with 1; runApp has already printed the reason.
    if (!window->contentViewController()->runApp(window.get())) return 1;
    return application.exec();
}

} // namespace tarnwick::host
