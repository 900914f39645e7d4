#include "providers/catch_provider.h"

#include "core/async/async.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/imported_photo_index.h"
#include "services/photo_library_service.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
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

// Whether the library holds the file of a photo path (false without a library).
bool photoFileExists(const QString& relative) {
    const std::optional<QString> root = PhotoLibraryService::instance().root();
    return root && QFileInfo(*root + QStringLiteral("/Tarnwick/") + relative).isFile();
}

// What a sync or an import makes of a photo: a catch the angler has given nothing of their own.
bool isBare(const Catch& record) {
    return !record.species && !record.description && !record.weightGrams && !record.lengthMm && !record.method &&
           !record.bait && !record.rig;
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

QCoro::Task<void> clearJournal(ProviderContainer& container) {
    const LibraryTurn turn = co_await LibraryTurn::take();
    co_await DatabaseService::instance().clearAll();
    std::exception_ptr notRead;
    try {
        co_await container.notifier(catchProvider).loadCatches();
        co_await container.notifier(pendingPhotoProvider).loadPendingPhotos();
        co_await container.notifier(fishingTripProvider).loadTrips();
    } catch (...) {
        notRead = std::current_exception();
    }
    if (notRead) {
        // Cleared all the same: each is read again when next read.
        Log::warn(kTag, QStringLiteral("Could not read the cleared journal again"), notRead);
        container.invalidate(catchProvider);
        container.invalidate(fishingTripProvider);
        container.invalidate(pendingPhotoProvider);
    }
}

} // namespace journal_holders

CatchNotifier::CatchNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<CatchPtr>>()), m_database(DatabaseService::instance()),
      m_reloader([this]() -> QCoro::Task<void> {
          // Another process wrote the journal (this window had lost its library and took it
          // back): the lists this window decides from are read again first.
          if (!mounted()) co_return;
          co_await loadCatches();
          if (!mounted()) co_return;
          co_await this->ref().notifier(pendingPhotoProvider).loadPendingPhotos();
          if (!mounted()) co_return;
          co_await this->ref().notifier(fishingTripProvider).loadTrips();
      }) {}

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

QCoro::Task<void> CatchNotifier::editCatch(QString id, std::function<void(Catch&)> change) {
    const LibraryTurn turn = co_await LibraryTurn::take();
    CatchPtr current;
    for (const auto& listed : *state()) {
        if (listed->id == id) current = listed;
    }
    if (!current) {
        Log::warn(kTag, QStringLiteral("Edit refused: catch ") + id + QStringLiteral(" is gone"));
        throw StateError(QStringLiteral("this catch was deleted meanwhile"));
    }
    auto edited = std::make_shared<Catch>(*current);
    change(*edited);
    co_await updateCatch(edited);
}

QCoro::Task<void> CatchNotifier::removeCatch(QString id) {
    const LibraryTurn turn = co_await LibraryTurn::take();
    QStringList photos;
    for (const auto& listed : *state()) {
        if (listed->id == id) photos = listed->imagePaths;
    }
    co_await journalStepHook();
    // The copies stay for the Undo; noted first, so that they go once no Undo can bring them back.
    RemovedPhotosNote note(photos);
    co_await m_database.deleteCatch(id);
    note.keepForUndo();
    QStringList kept;
    for (const QString& path : std::as_const(photos)) {
        if (photoFileExists(path)) kept.append(path);
    }
    m_keptPhotos.insert(id, kept);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<CatchPtr>>();
    for (const auto& listed : *state()) {
        if (listed->id != id) next->append(listed);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Removed catch: ") + id);
}

QCoro::Task<void> CatchNotifier::restoreCatch(CatchPtr record) {
    const LibraryTurn turn = co_await LibraryTurn::take();
    // Never back without the photos it left with (a clean-up or another window removed them).
    for (const QString& path : m_keptPhotos.value(record->id)) {
        if (photoFileExists(path)) continue;
        Log::warn(kTag, QStringLiteral("Undo refused: the photo ") + path + QStringLiteral(" of ") + record->id +
                            QStringLiteral(" is no longer in the library"));
        throw UndoRefusedError(QStringLiteral("its photos are no longer in the library"));
    }
    // A pending photo made meanwhile of one of its photos carries nothing of the angler's:
    // from a kept copy, or from the same photo copied again (a pending photo's copy cannot be a
    // catch's dated one). The journal's, not the holder's list: that one may not have loaded yet.
    QStringList replacedPending;
    QStringList secondCopies;
    const QList<PendingPhotoPtr> pending = co_await m_database.getAllPendingPhotos();
    ImportedPhotoIndex itsPhotos;
    if (PhotoLibraryService::instance().root()) itsPhotos.addKnownPaths(record->imagePaths);
    for (const PendingPhotoPtr& photo : pending) {
        if (record->imagePaths.contains(photo->imagePath)) {
            replacedPending.append(photo->id);
            continue;
        }
        if (!photoFileExists(photo->imagePath)) continue;
        const QString file = *PhotoLibraryService::instance().root() + QStringLiteral("/Tarnwick/") + photo->imagePath;
        const bool samePhoto = co_await itsPhotos.contains(file);
        if (!samePhoto) continue;
        replacedPending.append(photo->id);
        secondCopies.append(photo->imagePath);
    }
    // A catch may hold the same photo under another copy (its dated copy beside the pending one
    // kept for this Undo): it shares that photo as if by path. Asked again after each await until
    // every listed photo has been looked at, so no catch made meanwhile goes unseen.
    QSet<QString> samePhotos;
    QSet<QString> lookedAt;
    for (bool unseen = true; unseen && PhotoLibraryService::instance().root();) {
        unseen = false;
        const CatchList listedNow = state();
        for (const auto& listed : *listedNow) {
            for (const QString& path : listed->imagePaths) {
                if (record->imagePaths.contains(path) || lookedAt.contains(path)) continue;
                unseen = true;
                lookedAt.insert(path);
                if (!photoFileExists(path)) continue;
                const QString file = *PhotoLibraryService::instance().root() + QStringLiteral("/Tarnwick/") + path;
                const bool samePhoto = co_await itsPhotos.contains(file);
                if (samePhoto) samePhotos.insert(path);
            }
        }
    }
    // Looked at after the awaits above, right before the journal step, so no catch made meanwhile
    // goes unseen.
    QStringList replaced;
    for (const auto& listed : *state()) {
        bool shares = false;
        bool ownPhoto = false;
        for (const QString& path : listed->imagePaths) {
            if (record->imagePaths.contains(path)) {
                shares = true;
            } else if (samePhotos.contains(path)) {
                shares = true;
                secondCopies.append(path);
            } else {
                ownPhoto = true;
            }
        }
        if (!shares) {
            if (listed->id != record->id) continue;
            // One identifier is one catch: never stored over another.
            Log::warn(kTag, QStringLiteral("Undo refused: another catch has the identifier ") + record->id);
            throw UndoRefusedError(QStringLiteral("another catch has taken its place"));
        }
        if (ownPhoto || !isBare(*listed)) {
            Log::warn(kTag, QStringLiteral("Undo refused: catch ") + listed->id + QStringLiteral(" holds a photo of ") + record->id);
            throw UndoRefusedError(QStringLiteral("its photos belong to another catch now"));
        }
        replaced.append(listed->id);
    }
    co_await journalStepHook();
    {
        // Named by nothing once this commits: for the next clean-up.
        const RemovedPhotosNote note(secondCopies);
        co_await m_database.saveCatchInPlaceOf(replaced, replacedPending, record);
    }
    m_keptPhotos.remove(record->id);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<CatchPtr>>();
    for (const auto& other : *state()) {
        if (!replaced.contains(other->id)) next->append(other);
    }
    next->append(record);
    setState(std::move(next));
    if (!replacedPending.isEmpty()) ref().notifier(pendingPhotoProvider).removeFromState(replacedPending);
    for (const QString& id : std::as_const(replaced)) {
        Log::info(kTag, QStringLiteral("Catch ") + id + QStringLiteral(" made from the photos of ") + record->id +
                            QStringLiteral(" gave way to its Undo"));
    }
    for (const QString& id : std::as_const(replacedPending)) {
        Log::info(kTag, QStringLiteral("Pending photo ") + id + QStringLiteral(" made from the photos of ") + record->id +
                            QStringLiteral(" gave way to its Undo"));
    }
    Log::info(kTag, QStringLiteral("Restored catch: ") + record->title + QStringLiteral(" (id=") + record->id +
                        QLatin1Char(')'));
}

QCoro::Task<void> CatchNotifier::placePendingPhoto(CatchPtr record, QString pendingId) {
    const LibraryTurn turn = co_await LibraryTurn::take();
    if (!record->imagePaths.isEmpty() && sharesPhotoPath(*state(), record->imagePaths)) {
        Log::warn(kTag, QStringLiteral("Placement refused: a catch already holds ") + record->imagePath());
        throw PlacementRefusedError(QStringLiteral("this photo belongs to a catch already"));
    }
    co_await journalStepHook();
    // One transaction: a kill between the two never leaves the photo both a catch and pending.
    const QStringList placed{pendingId};
    co_await m_database.saveCatchInPlaceOf(QStringList{}, placed, record);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<CatchPtr>>(*state());
    next->append(record);
    setState(std::move(next));
    ref().notifier(pendingPhotoProvider).removeFromState({pendingId});
    Log::info(kTag, QStringLiteral("Added catch: ") + record->title + QStringLiteral(" (id=") + record->id +
                        QStringLiteral(") from pending photo ") + pendingId);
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
