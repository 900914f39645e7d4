#pragma once
// What stands in a slot when the host registered no native half for it (App run without the
// host). Nothing falls back to other storage: the stores fail with PlatformError, the pickers
// too, and the URL launcher reports that it could not open the address.

#include "platform/platform_services.h"

namespace tarnwick::platform {

class MissingPreferenceStore : public PreferenceStore {
public:
    QCoro::Task<std::shared_ptr<Preferences>> obtain() override;
};

class MissingSecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;
};

class MissingFolderPicker : public FolderPicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(const QString& title) override;
};

class MissingImagePicker : public ImagePicker {
public:
    QCoro::Task<QStringList> pickImages() override;
};

class MissingUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> launch(const QUrl& url) override;
};

} // namespace tarnwick::platform
