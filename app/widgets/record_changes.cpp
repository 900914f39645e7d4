#include "widgets/record_changes.h"

#include "core/async/async.h"
#include "exceptions/exceptions.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "ui/window_services.h"
#include "utils/log.h"

namespace tarnwick {

void reportFailedChange(const QString& logTag, const QString& logText, const QString& snackPrefix,
                        const std::exception_ptr& failure, bool shown) {
    Log::warn(logTag, logText, failure);
    if (shown) windowServices().showSnackBar(snackPrefix + errorText(failure));
}

QCoro::Task<void> restoreRecords(ProviderContainer* container, FishingTripPtr trip, QList<CatchPtr> catches,
                                 QString logTag, QString doneLogText, QString failedLogText) {
    std::exception_ptr failure;
    try {
        if (trip && !trip->id.isEmpty()) co_await container->notifier(fishingTripProvider).addTrip(trip);
        for (const CatchPtr& record : catches) co_await container->notifier(catchProvider).restoreCatch(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailedChange(logTag, failedLogText, QStringLiteral("Could not undo: "), failure);
        co_return;
    }
    Log::info(logTag, doneLogText);
}

QCoro::Task<void> confirmCatchDeletion(ProviderContainer* container, CatchPtr record, StillShown shown,
                                       QString logTag, CatchDeletionLook look) {
    ConfirmRequest request;
    request.title = QStringLiteral("Delete catch?");
    request.text = QStringLiteral("Delete \"") + record->title + QStringLiteral("\"? This cannot be undone.");
    request.confirmLabel = QStringLiteral("Delete");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = look.dialogKey;
    const std::optional<bool> answer = co_await windowServices().confirm(std::move(request));
    if (!shown || answer != true || !container) co_return;
    std::exception_ptr failure;
    try {
        co_await container->notifier(catchProvider).removeCatch(record->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailedChange(logTag, QStringLiteral("Deleting catch ") + record->id + QStringLiteral(" failed"),
                           QStringLiteral("Could not delete the catch: "), failure, bool(shown));
        co_return;
    }
    Log::info(logTag, QStringLiteral("Deleted catch ") + record->id);
    if (!shown) co_return;
    SnackBarRequest snack;
    snack.text = QStringLiteral("Catch deleted");
    snack.durationMs = look.snackDurationMs;
    snack.actionLabel = QStringLiteral("Undo");
    snack.key = look.snackKey;
    snack.onAction = [container, record, logTag] {
        spawn(restoreRecords(container, nullptr, {record}, logTag, QStringLiteral("Undid catch deletion ") + record->id,
                             QStringLiteral("Undo of catch deletion ") + record->id + QStringLiteral(" failed")),
              logTag);
    };
    windowServices().showSnackBar(std::move(snack));
}

} // namespace tarnwick
