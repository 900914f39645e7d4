#pragma once
// The one function the host calls once its window is set up: App's entry point.

#include <QtGlobal>

#if defined(TARNWICK_APP_LIBRARY)
#define TARNWICK_APP_EXPORT Q_DECL_EXPORT
#else
#define TARNWICK_APP_EXPORT Q_DECL_IMPORT
#endif

class QQuickWindow;
namespace tarnwick::platform { class PluginRegistry; }

extern "C" {
// Runs App inside the given window with the host's native halves. Returns 0 when App started.
TARNWICK_APP_EXPORT int tarnwick_app_main(QQuickWindow* window, tarnwick::platform::PluginRegistry* registry);
}

// The symbol name the host resolves.
inline constexpr const char* kTarnwickAppEntrySymbol = "tarnwick_app_main";
