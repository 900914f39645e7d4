#include "platform/platform.h"

#include "platform/crash_reporter_default.h"
#include "platform/developer_log_default.h"
#include "platform/documents_folder_default.h"
#include "platform/missing_services_default.h"

#include <cstdio>
#include <exception>

namespace tarnwick::platform {

namespace {
PlatformServices& slot() {
    static PlatformServices s;
    return s;
}

// Fills one empty slot; a failure is only reported on the console, and start-up goes on.
template <typename Service, typename Half>
void fill(std::shared_ptr<Service>& target, const char* what) {
    if (target) return;
    try {
        target = std::make_shared<Half>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Tarnwick: could not set up the %s: %s\n", what, error.what());
    }
}
} // namespace

PlatformServices& services() { return slot(); }

void setServices(const PlatformServices& s) { slot() = s; }

void installDefaults() {
    PlatformServices& s = slot();
    // App's own halves: the host has none for these.
    fill<DocumentsFolder, StandardDocumentsFolder>(s.documentsFolder, "documents folder lookup");
    fill<DeveloperLog, DefaultDeveloperLog>(s.developerLog, "developer log");
    fill<CrashReporter, IdleCrashReporter>(s.crashReporter, "crash reporter");
    // Halves that only the host has: without it, the slots fail rather than store elsewhere.
    fill<PreferenceStore, MissingPreferenceStore>(s.preferences, "preference store");
    fill<SecureStore, MissingSecureStore>(s.secureStore, "secure credential store");
    fill<FolderPicker, MissingFolderPicker>(s.folderPicker, "folder picker");
    fill<ImagePicker, MissingImagePicker>(s.imagePicker, "image picker");
    fill<UrlLauncher, MissingUrlLauncher>(s.urlLauncher, "URL launcher");
}

} // namespace tarnwick::platform
