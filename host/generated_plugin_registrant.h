#pragma once
// Registers the native half of every platform service plug-in, in a fixed order.

namespace tarnwick::platform { class PluginRegistry; }

namespace tarnwick::host {

void RegisterGeneratedPlugins(platform::PluginRegistry* registry);

} // namespace tarnwick::host
