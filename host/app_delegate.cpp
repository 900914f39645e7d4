/*
 * Copies the delegate's fixed answer on quitting after the last window into Qt's application-wide
 * setting.
 */
#include "app_delegate.h"

#include <QGuiApplication>

namespace tarnwick::host {

void AppDelegate::attach(QGuiApplication& application) const {
    application.setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

} // namespace tarnwick::host
