#include "app_shell_model.h"

#include "app_container.h"
#include "core/async/async.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "services/catch_import_page.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"

#include <QPointer>
#include <QUrl>

// The sync holder, the tab index and the import functions land separately; until they are in the
// tree the shell keeps its tab itself, never shows a sync and its import entries only close the
// sheet.
#if __has_include("providers/sync_provider.h")
#include "providers/sync_provider.h"
#define TARNWICK_SHELL_HAS_SYNC 1
#endif
#if __has_include("services/catch_import_service.h")
#include "services/catch_import_service.h"
#define TARNWICK_SHELL_HAS_IMPORT 1
#endif

namespace tarnwick {

namespace {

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
        // The map's location picker is not part of this build: the photos stay without position.
        co_return std::nullopt;
    }

private:
    QPointer<AppShellModel> m_shell;
};

#ifdef TARNWICK_SHELL_HAS_SYNC
// The sync state whether the holder publishes it by value or by pointer.
template <class S>
const auto& syncStateOf(const S& s) {
    if constexpr (requires { s->status; }) return *s;
    else return s;
}

struct SyncView {
    bool syncing = false;
    int total = 0;
    int processed = 0;
    bool operator==(const SyncView&) const = default;
};
#endif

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

} // namespace

struct AppShellModel::Watch {
#ifdef TARNWICK_SHELL_HAS_SYNC
    ProviderContainer& container;
    WatchedValue<int> index;
    WatchedValue<SyncView> sync;
    Watch(ProviderContainer& c, AppShellModel* owner)
        : container(c),
          index(c, navigationIndexProvider, [owner] { emit owner->navigationIndexChanged(); }),
          sync(c, syncProvider.select([](const auto& s) {
                   const auto& state = syncStateOf(s);
                   return SyncView{state.status == SyncStatus::syncing, int(state.total), int(state.processed)};
               }),
               [owner] { emit owner->syncChanged(); }) {}
#else
    Watch(ProviderContainer&, AppShellModel*) {}
#endif
};

AppShellModel::AppShellModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

AppShellModel::~AppShellModel() = default;

int AppShellModel::navigationIndex() const {
#ifdef TARNWICK_SHELL_HAS_SYNC
    if (m_watch) return m_watch->index.value();
#endif
    return m_localIndex;
}

void AppShellModel::setNavigationIndex(int index) {
    if (index < 0 || index > 3 || index == navigationIndex()) return;
#ifdef TARNWICK_SHELL_HAS_SYNC
    if (m_watch) {
        m_watch->container.notifier(navigationIndexProvider).set(index);
        return;
    }
#endif
    m_localIndex = index;
    emit navigationIndexChanged();
}

bool AppShellModel::syncing() const {
#ifdef TARNWICK_SHELL_HAS_SYNC
    if (m_watch) return m_watch->sync.value().syncing;
#endif
    return false;
}

int AppShellModel::syncTotal() const {
#ifdef TARNWICK_SHELL_HAS_SYNC
    if (m_watch) return m_watch->sync.value().total;
#endif
    return 0;
}

int AppShellModel::syncProcessed() const {
#ifdef TARNWICK_SHELL_HAS_SYNC
    if (m_watch) return m_watch->sync.value().processed;
#endif
    return 0;
}

void AppShellModel::showImportMenu() { spawn(runImportMenu(QPointer<AppShellModel>(this)), QStringLiteral("AppShell")); }

void AppShellModel::importPhotos() {
#ifdef TARNWICK_SHELL_HAS_IMPORT
    auto page = std::make_shared<ShellImportPage>(this);
    spawn([](std::shared_ptr<ShellImportPage> page) -> QCoro::Task<void> {
        try {
            co_await importCatchPhoto(*page);
        } catch (...) {
            const auto error = std::current_exception();
            Log::error(QStringLiteral("AppShell"), QStringLiteral("Photo import failed"), error);
            if (page->isShown()) windowServices().showSnackBar(QStringLiteral("Import failed: ") + errorText(error));
        }
    }(std::move(page)), QStringLiteral("AppShell"));
#endif
}

void AppShellModel::importFolder() {
#ifdef TARNWICK_SHELL_HAS_IMPORT
    auto page = std::make_shared<ShellImportPage>(this);
    spawn([](std::shared_ptr<ShellImportPage> page) -> QCoro::Task<void> { co_await importCatchFolder(*page); }(
              std::move(page)),
          QStringLiteral("AppShell"));
#endif
}

} // namespace tarnwick
