#pragma once
// The system folder picker and the multi-file image picker, as application-modal file dialogs.

#include "platform/platform_services.h"

namespace tarnwick::host {

class DialogFolderPicker : public platform::FolderPicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(const QString& title) override;
};

class DialogImagePicker : public platform::ImagePicker {
public:
    QCoro::Task<QStringList> pickImages() override;

    // The image kinds the picker offers and returns.
    static bool isPickableImage(const QString& path);
};

} // namespace tarnwick::host
