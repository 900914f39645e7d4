#include "app_shell_model.h"

#include "app_container.h"
#include "core/async/async.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "location_picker_model.h"
#include "providers/sync_provider.h"
#include "services/catch_import_page.h"
#include "services/catch_import_service.h"
#include "ui/window_services.h"
#include "utils/log.h"

#include <QPointer>
#include <QUrl>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("AppShell");

// The shell as the page of an import: shown while the shell's view-model lives.
class ShellImportPage : public CatchImportPage {
public:
    explicit ShellImportPage(AppShellModel* shell) : m_shell(shell) {}

    bool isShown() const override { return !m_shell.isNull(); }

    ProviderContainer& state() override {
        if (!isShown()) throw StateError(QStringLiteral("The page is no longer shown"));
        return requireAppContainer();
    }

    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
        if (!isShown()) co_return std::nullopt;
        co_return co_await windowServices().confirm(std::move(request));
    }

    void showSnackBar(const QString& text, std::optional<int> durationMs) override {
        if (!isShown()) return;
        windowServices().showSnackBar(text, durationMs);
    }

    QCoro::Task<std::optional<GeoPoint>> pickLocation(std::optional<GeoPoint>) override {
        if (!isShown()) co_return std::nullopt;
        co_return co_await showLocationPicker();
    }

private:
    QPointer<AppShellModel> m_shell;
};

// What the shell shows of the sync state; other fields (the current file) change nothing here.
struct SyncView {
    bool syncing = false;
    int total = 0;
    int processed = 0;
    bool operator==(const SyncView&) const = default;
};

QCoro::Task<void> runImportMenu(QPointer<AppShellModel> shell) {
    SheetOptions options;
    options.key = QStringLiteral("import_sheet");
    const QVariant choice = co_await windowServices().showSheet(
        QUrl(QStringLiteral("qrc:/Tarnwick/screens/AppShellImportSheet.qml")), {}, options);
    if (!shell || !choice.isValid()) co_return;
    const QString picked = choice.toString();
    if (picked == QLatin1String(AppShellModel::kPickPhotos)) shell->importPhotos();
    else if (picked == QLatin1String(AppShellModel::kImportFolder)) shell->importFolder();
}

// The page object lives in the frame of the task, as long as the import runs.
QCoro::Task<void> runPhotoImport(std::shared_ptr<ShellImportPage> page) {
    try {
        co_await importCatchPhoto(*page);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::error(kTag, QStringLiteral("Photo import failed"), error);
        if (page->isShown()) windowServices().showSnackBar(QStringLiteral("Import failed: ") + errorText(error));
    }
}

QCoro::Task<void> runFolderImport(std::shared_ptr<ShellImportPage> page) { co_await importCatchFolder(*page); }

} // namespace

struct AppShellModel::Watch {
    ProviderContainer& container;
    WatchedValue<int> index;
    WatchedValue<SyncView> sync;
    Watch(ProviderContainer& c, AppShellModel* owner)
        : container(c),
          index(c, navigationIndexProvider, [owner] { emit owner->navigationIndexChanged(); }),
          sync(c, syncProvider.select([](const SyncState& s) {
                   return SyncView{s.status == SyncStatus::syncing, s.total, s.processed};
               }),
               [owner] { emit owner->syncChanged(); }) {}
};

AppShellModel::AppShellModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

AppShellModel::~AppShellModel() = default;

int AppShellModel::navigationIndex() const { return m_watch ? m_watch->index.value() : m_localIndex; }

void AppShellModel::setNavigationIndex(int index) {
    if (index < 0 || index > 3 || index == navigationIndex()) return;
    if (m_watch) {
        m_watch->container.notifier(navigationIndexProvider).set(index);
        return;
    }
    m_localIndex = index;
    emit navigationIndexChanged();
}

bool AppShellModel::syncing() const { return m_watch && m_watch->sync.value().syncing; }

int AppShellModel::syncTotal() const { return m_watch ? m_watch->sync.value().total : 0; }

int AppShellModel::syncProcessed() const { return m_watch ? m_watch->sync.value().processed : 0; }

void AppShellModel::showImportMenu() { spawn(runImportMenu(QPointer<AppShellModel>(this)), kTag); }

void AppShellModel::importPhotos() {
    if (!m_watch) return;
    spawn(runPhotoImport(std::make_shared<ShellImportPage>(this)), kTag);
}

void AppShellModel::importFolder() {
    if (!m_watch) return;
    spawn(runFolderImport(std::make_shared<ShellImportPage>(this)), kTag);
}

} // namespace tarnwick
