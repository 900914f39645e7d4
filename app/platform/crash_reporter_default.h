#pragma once

#include "platform/platform_services.h"

namespace tarnwick::platform {

// The crash and breadcrumb reporter as App runs it: no reporting session is ever started, so
// every breadcrumb, exception and user is dropped.
class IdleCrashReporter : public CrashReporter {
public:
    void addBreadcrumb(const Breadcrumb&) override {}
    void captureException(const QString&, const QString&, const QVariantMap&) override {}
    void setUser(const std::optional<QString>&) override {}
};

} // namespace tarnwick::platform
