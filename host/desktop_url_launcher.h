#pragma once

#include "platform/platform_services.h"

namespace tarnwick::host {

// Opens an address with the desktop's handler for it (the system browser for web addresses).
class DesktopUrlLauncher : public platform::UrlLauncher {
public:
    QCoro::Task<bool> launch(const QUrl& url) override;
};

} // namespace tarnwick::host
