#pragma once
// The journal's catches as a list the screens watch. Every change goes to the journal database
// first and is then published as a new list built from the list current at that moment, so
// changes published meanwhile by other operations survive; a failed database step reaches the
// caller and leaves the list as it was. Loads when a library folder is set and reloads whenever
// another one is set.

#include "core/state/provider_container.h"
#include "exceptions/exceptions.h"
#include "models/catch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "services/library_runs.h"

namespace tarnwick {

class DatabaseService;

using CatchList = std::shared_ptr<const QList<CatchPtr>>;

// A removed catch cannot be put back. Its text is what the snack bar shows after "Could not undo: ".
class UndoRefusedError : public StateError {
public:
    using StateError::StateError;
    QString text() const override { return message(); }
};

// A pending photo cannot be placed: its photo is a catch's already. Its text is what the snack
// bar shows after "Could not assign location: ".
class PlacementRefusedError : public StateError {
public:
    using StateError::StateError;
    QString text() const override { return message(); }
};

class CatchNotifier : public Notifier<CatchList> {
public:
    explicit CatchNotifier(Ref& ref);

    QCoro::Task<void> loadCatches();
    // The steps of a run, which hold the library's turn (LibraryTurn) around them. Skips (with a
    // warning) a catch that shares any photo path with a listed catch.
    QCoro::Task<void> addCatch(CatchPtr record);
    QCoro::Task<void> updateCatch(CatchPtr record);
    // The angler's edit: in the library's turn, `change` applied to the catch as it is stored now
    // (a photo a run added meanwhile stays), then saved. StateError when the catch is gone.
    QCoro::Task<void> editCatch(QString id, std::function<void(Catch&)> change);
    // No database step: replaces every listed catch of the same id by the record.
    void updateCatchInState(const CatchPtr& record);
    QCoro::Task<void> removeCatch(QString id);
    // The Undo of a removal: stores the removed record again, with its details and photos. Bare
    // catches and pending photos that a sync or import made meanwhile from its kept photos (no
    // details of the angler's, no photo of their own) give way to it, in the same transaction;
    // UndoRefusedError when another catch holds one of its photos or has its identifier, or when
    // a photo it was removed with is no longer in the library.
    QCoro::Task<void> restoreCatch(CatchPtr record);
    // The angler's changes (removeCatch, restoreCatch, placePendingPhoto, editCatch) each take the
    // library's turn, so a run's step never meets them half done and decides on what they left.
    // Places a pending photo: stores the catch made of it and removes the pending photo in one
    // transaction, then publishes both lists. PlacementRefusedError (nothing stored, the pending
    // photo kept) when a listed catch already holds one of the catch's photos.
    QCoro::Task<void> placePendingPhoto(CatchPtr record, QString pendingId);

private:
    DatabaseService& m_database;
    // The lists are read again when another process wrote the journal meanwhile.
    LibraryTurn::Reloader m_reloader;
    // Per removed catch, the photos that were in the library when it was removed: its Undo needs
    // every one of them still there.
    QHash<QString, QStringList> m_keptPhotos;
};

extern const NotifierProvider<CatchNotifier> catchProvider;

// Test seam: awaited by the journal holders (catches, pending photos, trips) right before each
// database step, so a test can hold an operation there. None in the program.
void setJournalStepHookForTesting(std::function<QCoro::Task<void>()> hook);
QCoro::Task<void> journalStepHook();

namespace journal_holders {
// The holders' load trigger: `startLoad` runs whenever the settings publish another library folder,
// and once right after the current work when a folder is already set. It must start the load
// without waiting and check first that the holder is still mounted.
void startLoadingWithSettings(Ref& ref, std::function<void()> startLoad);

// Clear All Data: the journal emptied in the library's turn, and the catches, pending photos and
// trips read again in the same turn by the holders there are, not by new ones: a run that goes on
// records into the holders it was given, which must stay the ones the window shows.
QCoro::Task<void> clearJournal(ProviderContainer& container);
} // namespace journal_holders

} // namespace tarnwick
