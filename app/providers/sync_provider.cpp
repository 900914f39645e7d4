#include "providers/sync_provider.h"

namespace tarnwick {

QString toString(SyncStatus status) {
    switch (status) {
    case SyncStatus::idle:
        return QStringLiteral("SyncStatus.idle");
    case SyncStatus::syncing:
        return QStringLiteral("SyncStatus.syncing");
    case SyncStatus::done:
        return QStringLiteral("SyncStatus.done");
    }
    return {};
}

SyncState SyncState::copyWith(std::optional<SyncStatus> newStatus, std::optional<int> newTotal,
                              std::optional<int> newProcessed, std::optional<QString> newCurrentFile) const {
    return SyncState{newStatus.value_or(status), newTotal.value_or(total), newProcessed.value_or(processed),
                     newCurrentFile ? *newCurrentFile : currentFile};
}

} // namespace tarnwick
