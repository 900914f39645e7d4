#include "providers/catch_provider.h"

#include "core/async/async.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QTimer>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("CatchProvider");

std::function<QCoro::Task<void>()>& stepHook() {
    static std::function<QCoro::Task<void>()> hook;
    return hook;
}

bool sharesPhotoPath(const QList<CatchPtr>& listed, const QStringList& paths) {
    for (const auto& other : listed) {
        for (const auto& path : other->imagePaths) {
            if (paths.contains(path)) return true;
        }
    }
    return false;
}

} // namespace

void setJournalStepHookForTesting(std::function<QCoro::Task<void>()> hook) { stepHook() = std::move(hook); }

QCoro::Task<void> journalStepHook() {
    if (stepHook()) co_await stepHook()();
}

namespace journal_holders {

void startLoadingWithSettings(Ref& ref, std::function<void()> startLoad) {
    ref.listen(settingsProvider, [startLoad](const SettingsStatePtr& previous, const SettingsStatePtr& next) {
        if (!next->libraryRootPath) return;
        if (previous && previous->libraryRootPath == next->libraryRootPath) return;
        startLoad();
    });
    if (ref.read(settingsProvider)->libraryRootPath) {
        QTimer::singleShot(0, QCoreApplication::instance(), startLoad);
    }
}

} // namespace journal_holders

CatchNotifier::CatchNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<CatchPtr>>()), m_database(DatabaseService::instance()) {}

QCoro::Task<void> CatchNotifier::loadCatches() {
    co_await journalStepHook();
    QList<CatchPtr> loaded = co_await m_database.getAllCatches();
    if (!mounted()) co_return;
    const auto count = loaded.size();
    setState(std::make_shared<const QList<CatchPtr>>(std::move(loaded)));
    Log::info(kTag, QStringLiteral("Loaded ") + QString::number(count) + QStringLiteral(" catches"));
}

QCoro::Task<void> CatchNotifier::addCatch(CatchPtr record) {
    if (!record->imagePaths.isEmpty() && sharesPhotoPath(*state(), record->imagePaths)) {
        Log::warn(kTag, QStringLiteral("Duplicate catch skipped: ") + record->imagePath());
        co_return;
    }
    co_await journalStepHook();
    co_await m_database.saveCatch(record);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<CatchPtr>>(*state());
    next->append(record);
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Added catch: ") + record->title + QStringLiteral(" (id=") + record->id +
                        QLatin1Char(')'));
}

QCoro::Task<void> CatchNotifier::updateCatch(CatchPtr record) {
    co_await journalStepHook();
    co_await m_database.saveCatch(record);
    if (!mounted()) co_return;
    updateCatchInState(record);
    Log::info(kTag, QStringLiteral("Updated catch: ") + record->id);
}

void CatchNotifier::updateCatchInState(const CatchPtr& record) {
    auto next = std::make_shared<QList<CatchPtr>>();
    next->reserve(state()->size());
    for (const auto& listed : *state()) next->append(listed->id == record->id ? record : listed);
    setState(std::move(next));
}

QCoro::Task<void> CatchNotifier::removeCatch(QString id) {
    QStringList photos;
    for (const auto& listed : *state()) {
        if (listed->id == id) photos = listed->imagePaths;
    }
    co_await journalStepHook();
    co_await m_database.deleteCatch(id);
    // The copies stay for the Undo; noted, so that they go once no Undo can bring them back.
    PhotoLibraryService::instance().noteRemovedPhotos(photos);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<CatchPtr>>();
    for (const auto& listed : *state()) {
        if (listed->id != id) next->append(listed);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Removed catch: ") + id);
}

const NotifierProvider<CatchNotifier> catchProvider{[](Ref& ref) {
    auto holder = std::make_shared<CatchNotifier>(ref);
    std::weak_ptr<CatchNotifier> weak = holder;
    journal_holders::startLoadingWithSettings(ref, [weak] {
        if (auto h = weak.lock(); h && h->mounted()) spawn(h->loadCatches(), kTag);
    });
    return holder;
}};

} // namespace tarnwick
