/*
 * Fills the registrar that the caller passes in. Each function adds one plug-in object, and four
 * of the nine also place a concrete service in a slot of registrar.services(), which is where the
 * rest of the program finds it. The functions write to different slots and read nothing from one
 * another, so none of them needs another to run first. Running one again replaces the service in
 * its slot and calls addPlugin once more.
 */
#include "native_plugins.h"

#include "dialog_pickers.h"
#include "desktop_url_launcher.h"
#include "keychain_secure_store.h"
#include "qsettings_preference_store.h"

#include "platform/plugin_registry.h"

namespace tarnwick::host {

using platform::NativePlugin;
using platform::PluginRegistrar;

namespace {
// A native half that App reaches through nothing: App signs in through the browser, reads no
// package information, starts no crash-reporting session and calls SQLite directly.
class IdleNativeHalf : public NativePlugin {};
} // namespace

void registerFolderFilePickerPlugin(PluginRegistrar& registrar) {
    // This plug-in fills two slots, one for folders and one for images.
    registrar.services().folderPicker = std::make_shared<DialogFolderPicker>();
    registrar.services().imagePicker = std::make_shared<DialogImagePicker>();
    registrar.addPlugin(std::make_shared<IdleNativeHalf>());
}

void registerFileSelectorPlugin(PluginRegistrar& registrar) { registrar.addPlugin(std::make_shared<IdleNativeHalf>()); }

void registerSecureStorePlugin(PluginRegistrar& registrar) {
    registrar.services().secureStore = std::make_shared<KeychainSecureStore>();
    registrar.addPlugin(std::make_shared<IdleNativeHalf>());
}

void registerGoogleSignInPlugin(PluginRegistrar& registrar) { registrar.addPlugin(std::make_shared<IdleNativeHalf>()); }

void registerPackageInfoPlugin(PluginRegistrar& registrar) { registrar.addPlugin(std::make_shared<IdleNativeHalf>()); }

void registerCrashReporterPlugin(PluginRegistrar& registrar) { registrar.addPlugin(std::make_shared<IdleNativeHalf>()); }

void registerPreferenceStorePlugin(PluginRegistrar& registrar) {
    // Built without a path, so it stands for the user's own file; that file is opened by the first
    // obtain(), not here.
    registrar.services().preferences = std::make_shared<QSettingsPreferenceStore>();
    registrar.addPlugin(std::make_shared<IdleNativeHalf>());
}

void registerSqliteDatabasePlugin(PluginRegistrar& registrar) { registrar.addPlugin(std::make_shared<IdleNativeHalf>()); }

void registerUrlLauncherPlugin(PluginRegistrar& registrar) {
    registrar.services().urlLauncher = std::make_shared<DesktopUrlLauncher>();
    registrar.addPlugin(std::make_shared<IdleNativeHalf>());
}

} // namespace tarnwick::host
