/*
 * Keeps one process-wide pointer to the container, which setAppContainer replaces or clears and
 * both getters read; nothing here creates or deletes it.
 */
#include "app_container.h"

#include "exceptions/exceptions.h"

namespace tarnwick {

namespace {
ProviderContainer* g_container = nullptr;
}

ProviderContainer* appContainer() { return g_container; }

ProviderContainer& requireAppContainer() {
    if (!g_container) throw StateError(QStringLiteral("No application state container is set"));
    return *g_container;
}

void setAppContainer(ProviderContainer* container) { g_container = container; }

} // namespace tarnwick
