#pragma once
// A screen as the page of a photo import: shown while the screen's view-model lives; asks and
// reports through the window-level services and picks locations on the map's location picker.
// The shell, the home page and the venue page all start their imports through it.

#include "providers/catch_import_page.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class WindowImportPage : public CatchImportPage {
public:
    explicit WindowImportPage(QObject* owner) : m_owner(owner) {}

    bool isShown() const override { return !m_owner.isNull(); }
    ProviderContainer& state() override;
    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override;
    void showSnackBar(const QString& text, std::optional<int> durationMs) override;
    QCoro::Task<std::optional<GeoPoint>> pickLocation(std::optional<GeoPoint> initial) override;

private:
    QPointer<QObject> m_owner;
};

// Runs the photo import for the screen of `owner`: a failure is logged under `tag` as "Photo import
// failed" and, while the screen is shown, reported in a snack bar "Import failed: <error>".
QCoro::Task<void> runPhotoImport(std::shared_ptr<WindowImportPage> page, QString tag);

} // namespace tarnwick
