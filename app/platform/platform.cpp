#include "platform/platform.h"

namespace tarnwick::platform {

namespace {
PlatformServices& slot() {
    static PlatformServices s;
    return s;
}
} // namespace

PlatformServices& services() { return slot(); }

void setServices(const PlatformServices& s) { slot() = s; }

void installDefaults() {
    // App's own halves are filled in here (see platform/*_default.cpp).
}

} // namespace tarnwick::platform
