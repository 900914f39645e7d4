#pragma once
// The registration entry point of each native plug-in. The ones App reaches put their service
// into the registrar's services; the others register a half that App does not call.

namespace tarnwick::platform { class PluginRegistrar; }

namespace tarnwick::host {

// Folder picker and multi-file image picker.
void registerFolderFilePickerPlugin(platform::PluginRegistrar& registrar);
void registerFileSelectorPlugin(platform::PluginRegistrar& registrar);
// Secure credential store (the platform keyring through QtKeychain).
void registerSecureStorePlugin(platform::PluginRegistrar& registrar);
void registerGoogleSignInPlugin(platform::PluginRegistrar& registrar);
void registerPackageInfoPlugin(platform::PluginRegistrar& registrar);
void registerCrashReporterPlugin(platform::PluginRegistrar& registrar);
// Key-value preference store (QSettings in a JSON file).
void registerPreferenceStorePlugin(platform::PluginRegistrar& registrar);
void registerSqliteDatabasePlugin(platform::PluginRegistrar& registrar);
// Opens addresses in the system browser.
void registerUrlLauncherPlugin(platform::PluginRegistrar& registrar);

} // namespace tarnwick::host
