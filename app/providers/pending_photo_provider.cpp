/*
 * Keeps the list of pending photos in step with their database rows. Loading, adding and removing
 * run the database step first and publish afterwards, if the notifier is still mounted.
 * removePendingPhoto also takes the library's turn, while removeFromState changes nothing but the
 * list, for rows that are already deleted. The count provider at the end derives its number from
 * the published list.
 */
#include "providers/pending_photo_provider.h"

#include "core/async/async.h"
#include "providers/catch_provider.h"
#include "services/database_service.h"
#include "services/library_runs.h"
#include "services/photo_library_service.h"
#include "utils/log.h"

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("PendingPhotoProvider");
}

PendingPhotoNotifier::PendingPhotoNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<PendingPhotoPtr>>()), m_database(DatabaseService::instance()) {}

QCoro::Task<void> PendingPhotoNotifier::loadPendingPhotos() {
    co_await journalStepHook();
    QList<PendingPhotoPtr> loaded = co_await m_database.getAllPendingPhotos();
    if (!mounted()) co_return;
    const auto count = loaded.size();
    setState(std::make_shared<const QList<PendingPhotoPtr>>(std::move(loaded)));
    Log::info(kTag, QStringLiteral("Loaded ") + QString::number(count) + QStringLiteral(" pending photos"));
}

QCoro::Task<void> PendingPhotoNotifier::addPendingPhoto(PendingPhotoPtr photo) {
    co_await journalStepHook();
    co_await m_database.savePendingPhoto(photo);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<PendingPhotoPtr>>(*state());
    next->append(photo);
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Added pending photo: ") + photo->imagePath);
}

QCoro::Task<void> PendingPhotoNotifier::removePendingPhoto(QString id) {
    // In the library's turn: a run's step never names its copy between the look and the removal.
    const LibraryTurn turn = co_await LibraryTurn::take();
    // The paths must be gathered before the deletion is published, as the list is where they come
    // from. An id that is not listed leaves this empty, and the deletion still runs.
    QStringList photos;
    for (const auto& listed : *state()) {
        if (listed->id == id) photos.append(listed->imagePath);
    }
    co_await journalStepHook();
    {
        // Nothing brings the row back: its copy is for a re-import to reuse, else for the next clean-up.
        const RemovedPhotosNote note(photos);
        co_await m_database.deletePendingPhoto(id);
    }
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<PendingPhotoPtr>>();
    for (const auto& listed : *state()) {
        if (listed->id != id) next->append(listed);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Removed pending photo: ") + id);
}

void PendingPhotoNotifier::removeFromState(const QStringList& ids) {
    auto next = std::make_shared<QList<PendingPhotoPtr>>();
    QStringList removed;
    for (const auto& listed : *state()) {
        if (ids.contains(listed->id)) removed.append(listed->id);
        else next->append(listed);
    }
    // Without a match nothing is published, so the watchers are not woken for an unchanged list.
    // With a, b and c listed and the ids b and x given, a and c are published and only b is
    // logged.
    if (removed.isEmpty()) return;
    setState(std::move(next));
    for (const QString& id : std::as_const(removed)) Log::info(kTag, QStringLiteral("Removed pending photo: ") + id);
}

const NotifierProvider<PendingPhotoNotifier> pendingPhotoProvider{[](Ref& ref) {
    auto holder = std::make_shared<PendingPhotoNotifier>(ref);
    std::weak_ptr<PendingPhotoNotifier> weak = holder;
    journal_holders::startLoadingWithSettings(ref, [weak] {
        if (auto h = weak.lock(); h && h->mounted()) spawn(h->loadPendingPhotos(), kTag);
    });
    return holder;
}};

// Watching the list makes the number follow each publication; it is 0 until the first load is
// done.
const Provider<int> pendingPhotoCountProvider{
    [](Ref& ref) { return int(ref.watch(pendingPhotoProvider)->size()); }};

} // namespace tarnwick
