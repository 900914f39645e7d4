#pragma once
// The page a photo import runs for: the import uses it for its dialog, the location picker and
// its snack bars, and to tell whether the page is still shown; it reads the application's holders
// through it, which fails once the page is gone.
//
// The import functions take it as
//     QCoro::Task<bool> importCatchPhoto(CatchImportPage& page);
//     QCoro::Task<void> importCatchFolder(CatchImportPage& page);
// (providers/catch_import_service.h). The navigation shell implements it for its import menu.

#include "core/state/provider_container.h"
#include "models/geo_point.h"
#include "ui/window_services.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

class CatchImportPage {
public:
    virtual ~CatchImportPage() = default;

    virtual bool isShown() const = 0;
    // The application state as the page sees it; StateError once the page is gone.
    virtual ProviderContainer& state() = 0;
    // A dialog answering true (confirm), false (cancel) or none (dismissed; also when the page is
    // gone).
    virtual QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) = 0;
    // No duration: the snack bar stays until dismissed or replaced.
    virtual void showSnackBar(const QString& text, std::optional<int> durationMs = kSnackBarDefaultMs) = 0;
    // The map location picker; none when it was left without a position.
    virtual QCoro::Task<std::optional<GeoPoint>> pickLocation(std::optional<GeoPoint> initial = std::nullopt) = 0;
};

} // namespace tarnwick
