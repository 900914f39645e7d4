#include "app_shell_model.h"

#include "app_container.h"
#include "core/async/async.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "providers/sync_provider.h"
#include "services/catch_import_page.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"

#include <QPointer>
#include <QUrl>

namespace tarnwick {

namespace {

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
    ProviderContainer& container;
    WatchedValue<int> index;
    Watch(ProviderContainer& c, AppShellModel* owner)
        : container(c), index(c, navigationIndexProvider, [owner] { emit owner->navigationIndexChanged(); }) {}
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

bool AppShellModel::syncing() const { return false; }

int AppShellModel::syncTotal() const { return 0; }

int AppShellModel::syncProcessed() const { return 0; }

void AppShellModel::showImportMenu() { spawn(runImportMenu(QPointer<AppShellModel>(this)), QStringLiteral("AppShell")); }

void AppShellModel::importPhotos() {}

void AppShellModel::importFolder() {}

} // namespace tarnwick
