/*
 * Wraps Qt's synchronous openUrl in a coroutine whose result is openUrl's own success flag.
 */
#include "desktop_url_launcher.h"

#include <QDesktopServices>

namespace tarnwick::host {

QCoro::Task<bool> DesktopUrlLauncher::launch(const QUrl& url) {
    co_return QDesktopServices::openUrl(url);
}

} // namespace tarnwick::host
