#pragma once
// The state of the folder sync that the shell watches (its progress view replaces the tabs while a
// sync runs), and the selected main tab of the shell.

#include "core/state/provider_container.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tarnwick {

class CatchNotifier;
class FishingTripNotifier;
class PendingPhotoNotifier;

enum class SyncStatus { idle, syncing, done };

// "SyncStatus.idle", "SyncStatus.syncing", "SyncStatus.done".
QString toString(SyncStatus status);

struct SyncState {
    SyncStatus status = SyncStatus::idle;
    int total = 0;       // image files found by the running or last sync
    int processed = 0;   // photos done (copied and recorded, or left out); total only at the end
    QString currentFile; // base name of the photo being handled; empty in the last record
    int skipped = 0;     // photos of this run that could not be read or copied (0 when a run starts)
    QString failure;     // why the run failed, for the angler ("" while it runs and when it did not)
    QStringList skippedNames; // base names of the skipped photos, for the angler

    SyncState copyWith(std::optional<SyncStatus> status = std::nullopt, std::optional<int> total = std::nullopt,
                       std::optional<int> processed = std::nullopt,
                       std::optional<QString> currentFile = std::nullopt,
                       std::optional<int> skipped = std::nullopt,
                       std::optional<QString> failure = std::nullopt,
                       std::optional<QStringList> skippedNames = std::nullopt) const;

    bool operator==(const SyncState&) const = default;
};

// Runs one folder sync at a time and mirrors its progress records in its state.
class SyncNotifier : public Notifier<SyncState> {
public:
    explicit SyncNotifier(Ref& ref) : Notifier(ref, SyncState{}) {}

    // Ignored (nothing logged) while a sync runs. Otherwise: status syncing (no photo skipped
    // yet), then one state per progress record of the folder sync, then status done — also when
    // the sync failed (logged, "Sync failed", and its reason kept in `failure` for the shell to
    // tell: a failure must not look like a finished import). Never raises; callers do not wait for it (spawn it). The holders go
    // to the folder sync and must outlive it (the root container's holders do); every caller
    // passes all three.
    QCoro::Task<void> startSync(CatchNotifier& catches, QString folder, PendingPhotoNotifier* pendingPhotos,
                                FishingTripNotifier* trips);
};

// The reason of a failed sync as the angler reads it: a library that cannot be written says so
// itself; a journal that cannot be written says that and why ("the disk is full"); anything else
// gives its own text.
QString syncFailureText(const std::exception_ptr& error);

inline const NotifierProvider<SyncNotifier> syncProvider;

// The selected main tab of the shell (0 = Home, 1 = the trips tab); never stored.
inline const StateProvider<int> navigationIndexProvider{0};

} // namespace tarnwick
