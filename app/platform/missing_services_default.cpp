#include "platform/missing_services_default.h"

namespace tarnwick::platform {

QCoro::Task<std::shared_ptr<Preferences>> MissingPreferenceStore::obtain() {
    throw PlatformError("No preference store");
    co_return std::shared_ptr<Preferences>();
}

QCoro::Task<std::optional<QString>> MissingSecureStore::read(const QString&) {
    throw PlatformError("No secure credential store");
    co_return std::nullopt;
}

QCoro::Task<void> MissingSecureStore::write(const QString&, const QString&) {
    throw PlatformError("No secure credential store");
    co_return;
}

QCoro::Task<void> MissingSecureStore::remove(const QString&) {
    throw PlatformError("No secure credential store");
    co_return;
}

QCoro::Task<std::optional<QString>> MissingFolderPicker::pickFolder(const QString&) {
    throw PlatformError("No folder picker");
    co_return std::nullopt;
}

QCoro::Task<QStringList> MissingImagePicker::pickImages() {
    throw PlatformError("No image picker");
    co_return QStringList{};
}

// Finishes normally with false, so callers need no exception handling for this one.
QCoro::Task<bool> MissingUrlLauncher::launch(const QUrl&) { co_return false; }

} // namespace tarnwick::platform
