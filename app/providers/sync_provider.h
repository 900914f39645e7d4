#pragma once
// The state of the folder sync that the shell watches (its progress view replaces the tabs while a
// sync runs), and the selected main tab of the shell.

#include "core/state/provider_container.h"

#include <QString>

#include <optional>

namespace tarnwick {

enum class SyncStatus { idle, syncing, done };

// "SyncStatus.idle", "SyncStatus.syncing", "SyncStatus.done".
QString toString(SyncStatus status);

struct SyncState {
    SyncStatus status = SyncStatus::idle;
    int total = 0;       // image files found by the running or last sync
    int processed = 0;   // index of the file being handled; total in the last record
    QString currentFile; // base name of the file being handled; empty in the last record

    SyncState copyWith(std::optional<SyncStatus> status = std::nullopt, std::optional<int> total = std::nullopt,
                       std::optional<int> processed = std::nullopt,
                       std::optional<QString> currentFile = std::nullopt) const;

    bool operator==(const SyncState&) const = default;
};

// The selected main tab of the shell (0 = Home, 1 = the trips tab); never stored.
inline const StateProvider<int> navigationIndexProvider{0};

} // namespace tarnwick
