/*
 * Asks Qt for the writable documents location on each call, keeping no copy.
 */
#include "platform/documents_folder_default.h"

#include <QStandardPaths>

namespace tarnwick::platform {

QString StandardDocumentsFolder::documentsPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace tarnwick::platform
