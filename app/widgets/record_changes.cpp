/*
 * Deletes a catch after asking, puts removed records back, and tells the angler when either fails.
 * confirmCatchDeletion offers an Undo whose action starts restoreRecords; that in turn can offer
 * another Undo, which starts it again with only what is left. These actions run long after the
 * coroutine that made them has ended, so they hold copies of their values, but the container is a
 * plain pointer and must outlive them.
 */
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

namespace {

// A refusal that no later try changes (the journal's own judgement of the catch); anything else
// (a lock file in the way for now, a full disk, a journal busy elsewhere) may pass.
bool refusedForGood(const std::exception_ptr& failure) {
    // Rethrowing is the way to learn the type behind an exception_ptr, so this needs a non-null
    // failure.
    try {
        std::rethrow_exception(failure);
    } catch (const UndoRefusedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> restoreRecords(ProviderContainer* container, FishingTripPtr trip, QList<CatchPtr> catches,
                                 QString logTag, QString doneLogText, QString failedLogText) {
    // The trip first: its catches need their day. Then each catch on its own, so one that cannot
    // come back does not keep the others away.
    std::exception_ptr failure;
    // No trip, or one without an id, counts as already stored, and the catches are tried straight
    // away.
    bool tripBack = !trip || trip->id.isEmpty();
    if (!tripBack) {
        try {
            co_await container->notifier(fishingTripProvider).addTrip(trip);
            tripBack = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    int restored = 0;
    QList<CatchPtr> again; // what a later try may still bring back
    if (tripBack) {
        for (const CatchPtr& record : std::as_const(catches)) {
            std::exception_ptr refused;
            try {
                co_await container->notifier(catchProvider).restoreCatch(record);
                ++restored;
                continue;
            } catch (...) {
                refused = std::current_exception();
            }
            Log::warn(logTag, failedLogText + QStringLiteral(": catch ") + record->id, refused);
            // Only catches that may still come back are kept for the next Undo; one refused for
            // good is logged and dropped from it.
            if (!refusedForGood(refused)) again.append(record);
            // The snack bar has room for one reason, so the first failure is kept and later ones
            // appear in the log only.
            if (!failure) failure = refused;
        }
    } else {
        // Without its day no catch is even tried; the whole list waits for the next Undo.
        again = catches;
    }
    if (!failure) {
        Log::info(logTag, doneLogText);
        co_return;
    }
    Log::warn(logTag, failedLogText, failure);
    SnackBarRequest snack;
    // With three catches and one refused this reads "2 of 3 catches restored". A repeated Undo
    // counts only the catches handed to it, not the original number.
    if (catches.size() > 1) {
        snack.text = QString::number(restored) + QStringLiteral(" of ") + QString::number(catches.size()) +
                     QStringLiteral(" catches restored. Could not undo the rest: ") + errorText(failure);
    } else {
        snack.text = QStringLiteral("Could not undo: ") + errorText(failure);
    }
    // The trip is tested separately because a trip without catches leaves the list empty, yet
    // still needs its Undo.
    if (!again.isEmpty() || !tripBack) {
        // The reason may pass (the text says what to do): the Undo stays on offer for what is left.
        snack.durationMs = std::nullopt;
        snack.actionLabel = QStringLiteral("Undo");
        // A trip that is back is not passed on, or the next Undo would add it a second time.
        const FishingTripPtr tripLeft = tripBack ? nullptr : trip;
        snack.onAction = [container, tripLeft, again, logTag, doneLogText, failedLogText] {
            // restoreRecords takes its arguments by value, so the running coroutine does not
            // depend on this lambda's captures, which may go away with the snack bar.
            spawn(restoreRecords(container, tripLeft, again, logTag, doneLogText, failedLogText), logTag);
        };
    }
    windowServices().showSnackBar(std::move(snack));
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
    // The page may have closed while the dialog was open, so this is tested after the wait. An
    // answer without a value also differs from true and ends here just as Cancel does.
    if (!shown || answer != true || !container) co_return;
    std::exception_ptr failure;
    try {
        co_await container->notifier(catchProvider).removeCatch(record->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // shown is read now, after the removal has been awaited, so a page closed in the meantime
        // gets the log entry but no snack bar.
        reportFailedChange(logTag, QStringLiteral("Deleting catch ") + record->id + QStringLiteral(" failed"),
                           QStringLiteral("Could not delete the catch: "), failure, bool(shown));
        co_return;
    }
    Log::info(logTag, QStringLiteral("Deleted catch ") + record->id);
    // The catch is already gone at this point; a page closed during the removal only means that no
    // Undo is offered.
    if (!shown) co_return;
    SnackBarRequest snack;
    snack.text = QStringLiteral("Catch deleted");
    snack.durationMs = look.snackDurationMs;
    snack.actionLabel = QStringLiteral("Undo");
    snack.key = look.snackKey;
    // Holds the record itself, since the store no longer has it. The null trip makes
    // restoreRecords go straight to the catch, and a list of one gives the plain "Could not undo"
    // wording on failure.
    snack.onAction = [container, record, logTag] {
        spawn(restoreRecords(container, nullptr, {record}, logTag, QStringLiteral("Undid catch deletion ") + record->id,
                             QStringLiteral("Undo of catch deletion ") + record->id + QStringLiteral(" failed")),
              logTag);
    };
    windowServices().showSnackBar(std::move(snack));
}

} // namespace tarnwick
