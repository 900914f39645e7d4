/*
 * Links the shell to the selected tab and the folder sync, and starts the imports. Watch follows
 * both providers; a sync change goes through syncStateChanged, which compares it with m_wasSyncing
 * to recognise the end of a run, puts the outcome in a snack bar and then signals the view. The
 * import menu's answer leads to importPhotos or importFolder, which spawn their work with a
 * WindowImportPage. Without an application container the tab index is kept locally and both
 * imports do nothing.
 */
#include "app_shell_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "providers/catch_import_service.h"
#include "providers/sync_provider.h"
#include "ui/window_services.h"
#include "utils/log.h"
#include "window_import_page.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("AppShell");

// What the shell shows of the sync state; other fields (the current file) change nothing here.
struct SyncView {
    bool syncing = false;
    int total = 0;
    int processed = 0;
    int skipped = 0;
    QStringList skippedNames;
    QString failure;
    bool operator==(const SyncView&) const = default;
};

QCoro::Task<void> runImportMenu(QPointer<AppShellModel> shell) {
    SheetOptions options;
    options.key = QStringLiteral("import_sheet");
    const QVariant choice = co_await windowServices().showSheet(
        QUrl(QStringLiteral("qrc:/Tarnwick/screens/AppShellImportSheet.qml")), {}, options);
    // The shell may be destroyed while the sheet is open; the QPointer is then null, so it is
    // tested after the wait. An invalid choice starts no import, nor does one that matches neither
    // key.
    if (!shell || !choice.isValid()) co_return;
    const QString picked = choice.toString();
    if (picked == QLatin1String(AppShellModel::kPickPhotos)) shell->importPhotos();
    else if (picked == QLatin1String(AppShellModel::kImportFolder)) shell->importFolder();
}

// The coroutine holds the shared pointer as its own parameter, which keeps the page alive until
// the import ends, although importCatchFolder is handed only the object.
QCoro::Task<void> runFolderImport(std::shared_ptr<WindowImportPage> page) { co_await importCatchFolder(*page); }

} // namespace

struct AppShellModel::Watch {
    ProviderContainer& container;
    WatchedValue<int> index;
    WatchedValue<SyncView> sync;
    Watch(ProviderContainer& c, AppShellModel* owner)
        : container(c),
          index(c, navigationIndexProvider, [owner] { emit owner->navigationIndexChanged(); }),
          sync(c, syncProvider.select([](const SyncState& s) {
                   return SyncView{s.status == SyncStatus::syncing, s.total, s.processed, s.skipped, s.skippedNames,
                                   s.failure};
               }),
               [owner] { owner->syncStateChanged(); }) {}
};

QString syncSkippedText(int count, const QStringList& names) {
    // As many names as the photo import shows, so the angler can find the files.
    constexpr qsizetype kNamesShown = 3;
    // "Files": what a folder holds under a photo's name may be no photo at all (a folder, a link).
    QString text = count == 1 ? QStringLiteral("1 file could not be read and was skipped")
                              : QString::number(count) + QStringLiteral(" files could not be read and were skipped");
    if (names.isEmpty()) return text;
    text += QStringLiteral(": ") + names.mid(0, kNamesShown).join(QStringLiteral(", "));
    // The larger of count and list length is the total, so files without a recorded name are
    // counted too. With a count of 5 and five names, three are shown and "and 2 more" follows;
    // with a count of 5 and two names it is "and 3 more".
    const qsizetype more = std::max<qsizetype>(count, names.size()) - std::min(kNamesShown, names.size());
    if (more > 0) text += QStringLiteral(" and ") + QString::number(more) + QStringLiteral(" more");
    return text;
}

// A failure of "the disk is full" with one skipped file a.jpg gives "Import failed: the disk is
// full; 1 file could not be read and was skipped: a.jpg".
QString syncFailedText(const QString& failure, int skipped, const QStringList& names) {
    QString text = QStringLiteral("Import failed: ") + failure;
    if (skipped > 0) text += QStringLiteral("; ") + syncSkippedText(skipped, names);
    return text;
}

AppShellModel::AppShellModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) {
        m_watch = std::make_unique<Watch>(*container, this);
        // A sync may already be running when the shell is built; taking its state here lets the
        // end of that run be told as well.
        m_wasSyncing = m_watch->sync.value().syncing;
    }
}

void AppShellModel::syncStateChanged() {
    const SyncView& now = m_watch->sync.value();
    // The end of a sync this shell saw running: the photos it had to leave out are told once.
    // A failed run says so and why, and stays until the angler has read it.
    if (m_wasSyncing && !now.syncing && !now.failure.isEmpty()) {
        // This branch comes first because its text already includes the skipped files, so a failed
        // run with skips gives one message, not two.
        windowServices().showSnackBar(syncFailedText(now.failure, now.skipped, now.skippedNames), std::nullopt);
    } else if (m_wasSyncing && !now.syncing && now.skipped > 0) {
        windowServices().showSnackBar(syncSkippedText(now.skipped, now.skippedNames));
    }
    // Set only after the tests above, which need the previous value. Later changes outside a run
    // then find it false and do not tell the outcome again.
    m_wasSyncing = now.syncing;
    emit syncChanged();
}

AppShellModel::~AppShellModel() = default;

int AppShellModel::navigationIndex() const { return m_watch ? m_watch->index.value() : m_localIndex; }

void AppShellModel::setNavigationIndex(int index) {
    // Only 0 to 3 are accepted; the current index is ignored too, so setting it again sends no
    // signal.
    if (index < 0 || index > 3 || index == navigationIndex()) return;
    if (m_watch) {
        // No signal is sent here: the change comes back through Watch, whose callback emits it, so
        // a change made elsewhere reaches the view the same way.
        m_watch->container.notifier(navigationIndexProvider).set(index);
        return;
    }
    m_localIndex = index;
    emit navigationIndexChanged();
}

bool AppShellModel::syncing() const { return m_watch && m_watch->sync.value().syncing; }

int AppShellModel::syncTotal() const { return m_watch ? m_watch->sync.value().total : 0; }

int AppShellModel::syncProcessed() const { return m_watch ? m_watch->sync.value().processed : 0; }

// The spawned menu can outlast the shell, so it gets a QPointer instead of a plain pointer.
void AppShellModel::showImportMenu() { spawn(runImportMenu(QPointer<AppShellModel>(this)), kTag); }

void AppShellModel::importPhotos() {
    if (!m_watch) return;
    // The page is shared so that the spawned import can hold it after this method has returned.
    spawn(runPhotoImport(std::make_shared<WindowImportPage>(this), kTag), kTag);
}

void AppShellModel::importFolder() {
    if (!m_watch) return;
    spawn(runFolderImport(std::make_shared<WindowImportPage>(this)), kTag);
}

} // namespace tarnwick
