#include "window_import_page.h"

#include "core/state/app_container.h"
#include "exceptions/exceptions.h"
#include "location_picker_model.h"
#include "providers/catch_import_service.h"
#include "services/library_runs.h"
#include "ui/window_services.h"
#include "utils/log.h"

namespace tarnwick {

ProviderContainer& WindowImportPage::state() {
    if (!isShown()) throw StateError(QStringLiteral("The page is no longer shown"));
    return requireAppContainer();
}

QCoro::Task<std::optional<bool>> WindowImportPage::confirm(ConfirmRequest request) {
    if (!isShown()) co_return std::nullopt;
    co_return co_await windowServices().confirm(std::move(request));
}

void WindowImportPage::showSnackBar(const QString& text, std::optional<int> durationMs) {
    if (isShown()) windowServices().showSnackBar(text, durationMs);
}

QCoro::Task<std::optional<GeoPoint>> WindowImportPage::pickLocation(std::optional<GeoPoint>) {
    if (!isShown()) co_return std::nullopt;
    co_return co_await showLocationPicker();
}

// The page object lives in the frame of the task, as long as the import runs.
QCoro::Task<void> runPhotoImport(std::shared_ptr<WindowImportPage> page, QString tag) {
    try {
        // Held from the pick to the last trip and weather: the library folder is not changed
        // under the import.
        const LibraryRun run;
        co_await importCatchPhoto(*page);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::error(tag, QStringLiteral("Photo import failed"), error);
        if (page->isShown()) windowServices().showSnackBar(QStringLiteral("Import failed: ") + errorText(error));
    }
}

} // namespace tarnwick
