#pragma once
// The system folder picker and the multi-file image picker, as application-modal file dialogs.

#include "platform/platform_services.h"

#include <QRect>
#include <QString>

class QWindow;

namespace tarnwick::host {

// Where the pickers open: the documents folder, or home when there is none.
QString pickerStartFolder();
// The window the pickers are modal to: the focused one, else the visible application window.
QWindow* pickerParentWindow();
// A box of the size centred on the parent box.
QRect centredOn(const QRect& parent, const QSize& size);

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
