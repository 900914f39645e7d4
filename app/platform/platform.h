#pragma once
// App's view of the platform services: the registry handed over by the host, completed with App's
// own halves. Tests replace single slots with fakes.

#include "platform/platform_services.h"

namespace tarnwick::platform {

// The services in use. Never null after installDefaults().
PlatformServices& services();

// Fills every empty slot with App's own half (QSettings JSON store, QtKeychain store, documents
// folder lookup, developer log on Qt logging categories, an unstarted crash reporter, ...).
void installDefaults();

// Replaces all slots (the host's registry at start-up; a test's fakes).
void setServices(const PlatformServices& services);

} // namespace tarnwick::platform
