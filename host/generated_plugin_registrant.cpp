/*
 * Asks the registry for one registrar per plug-in name and hands it straight to that plug-in's
 * register function, so the plug-ins receive their own registrar and not the registry itself.
 */
#include "generated_plugin_registrant.h"

#include "native_plugins.h"

#include "platform/plugin_registry.h"

namespace tarnwick::host {

// The registry is dereferenced at once, so it must not be null. Nothing ties a name string to the
// register function beside it: a mismatched pair still compiles, so change both together when
// adding or renaming a plug-in.
void RegisterGeneratedPlugins(platform::PluginRegistry* registry) {
    registerFolderFilePickerPlugin(registry->registrarForPlugin(QStringLiteral("FolderFilePickerPlugin")));
    registerFileSelectorPlugin(registry->registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
    registerSecureStorePlugin(registry->registrarForPlugin(QStringLiteral("SecureStorePlugin")));
    registerGoogleSignInPlugin(registry->registrarForPlugin(QStringLiteral("GoogleSignInPlugin")));
    registerPackageInfoPlugin(registry->registrarForPlugin(QStringLiteral("PackageInfoPlugin")));
    registerCrashReporterPlugin(registry->registrarForPlugin(QStringLiteral("CrashReporterPlugin")));
    registerPreferenceStorePlugin(registry->registrarForPlugin(QStringLiteral("PreferenceStorePlugin")));
    registerSqliteDatabasePlugin(registry->registrarForPlugin(QStringLiteral("SqliteDatabasePlugin")));
    // Only brings the SQLite library into the program (App calls it directly); nothing to register.
    registry->registrarForPlugin(QStringLiteral("SqliteLibraryProvider"));
    registerUrlLauncherPlugin(registry->registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
}

} // namespace tarnwick::host
