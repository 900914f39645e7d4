#include "providers/sync_provider.h"

#include "core/sql/sql_error.h"
#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "providers/raw_sync_service.h"
#include "services/library_runs.h"
#include "utils/log.h"

#include <sqlite3.h>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("SyncProvider");
}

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
                              std::optional<int> newProcessed, std::optional<QString> newCurrentFile,
                              std::optional<int> newSkipped, std::optional<QString> newFailure,
                              std::optional<QStringList> newSkippedNames) const {
    return SyncState{newStatus.value_or(status),
                     newTotal.value_or(total),
                     newProcessed.value_or(processed),
                     newCurrentFile ? *newCurrentFile : currentFile,
                     newSkipped.value_or(skipped),
                     newFailure ? *newFailure : failure,
                     newSkippedNames ? *newSkippedNames : skippedNames};
}

QString syncFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryWriteError& refused) {
        return refused.text();
    } catch (const SqlError& journal) {
        // What the disk refused, else SQLite's own words for its primary code, not the statement
        // that failed.
        const int code = journal.resultCode() & 0xFF;
        QString reason;
        if (const std::optional<QString> refused = journal.reason()) reason = *refused;
        else if (code != 0) reason = QString::fromUtf8(sqlite3_errstr(code));
        else reason = journal.text();
        return QStringLiteral("Could not save to the journal: ") + reason;
    } catch (...) {
        return errorText(std::current_exception());
    }
}

QCoro::Task<void> SyncNotifier::startSync(CatchNotifier& catches, QString folder, PendingPhotoNotifier* pendingPhotos,
                                          FishingTripNotifier* trips) {
    // Test and switch with no await between, so two quick requests cannot both start a run.
    if (state().status == SyncStatus::syncing) co_return;
    Log::info(kTag, QStringLiteral("Sync started: ") + Log::path(folder));
    // The counts of the last run stay until the first record; its skipped photos are not this run's.
    setState(state().copyWith(SyncStatus::syncing, std::nullopt, std::nullopt, std::nullopt, 0, QString(), QStringList()));
    QString failure;

    try {
        // The whole run, its trips and weather too, stays in the library it started in: the folder
        // is not changed while this is held (and a change under way refuses the run).
        const LibraryRun run;
        QCoro::AsyncGenerator<SyncProgress> stream = RawSyncService::sync(catches, folder, pendingPhotos, trips);
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            // A disposed holder stops consuming; dropping the stream ends the run at its next record.
            if (!mounted()) break;
            const SyncProgress progress = *it;
            setState(state().copyWith(std::nullopt, progress.total, progress.processed, progress.currentFile,
                                      progress.skipped, std::nullopt, progress.skippedNames));
            Log::info(kTag, QStringLiteral("Sync progress: ") + QString::number(progress.processed) + QLatin1Char('/') +
                                QString::number(progress.total));
            co_await ++it;
        }
    } catch (...) {
        Log::error(kTag, QStringLiteral("Sync failed"), std::current_exception());
        failure = syncFailureText(std::current_exception());
    }

    if (!mounted()) co_return;
    setState(state().copyWith(SyncStatus::done, std::nullopt, std::nullopt, std::nullopt, std::nullopt, failure));
    Log::info(kTag, QStringLiteral("Sync complete: ") + QString::number(state().total) + QStringLiteral(" files processed"));
}

} // namespace tarnwick
