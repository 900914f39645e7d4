#pragma once

#include "platform/platform_services.h"

namespace tarnwick::platform {

// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR, else ~/Documents).
class StandardDocumentsFolder : public DocumentsFolder {
public:
    QString documentsPath() const override;
};

} // namespace tarnwick::platform
