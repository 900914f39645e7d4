#pragma once
// What the journal's pages do when a change the angler asked for fails, and how their Undo puts
// removed records back.

#include "core/state/provider_container.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "ui/still_shown.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tarnwick {

// Logged as a warning and, while the page that asked is `shown`, said in the window's snack bar as
// `snackPrefix` followed by the reason.
void reportFailedChange(const QString& logTag, const QString& logText, const QString& snackPrefix,
                        const std::exception_ptr& failure, bool shown = true);

// Stores the records again under their identifiers, the trip (when given) before its catches,
// each catch restored or refused on its own. An Undo outlives its page, so a failure is still
// said in the window's snack bar, with how many catches came back; when what is left may still
// come back (a refusal for a reason that passes), that snack bar offers the Undo again.
QCoro::Task<void> restoreRecords(ProviderContainer* container, FishingTripPtr trip, QList<CatchPtr> catches,
                                 QString logTag, QString doneLogText, QString failedLogText);

// What a page names its catch deletion's dialog and snack bar by, and how long the snack bar stays
// (none: until dismissed or replaced).
struct CatchDeletionLook {
    QString dialogKey;
    QString snackKey;
    std::optional<int> snackDurationMs;
};

// Asks "Delete catch?" and, when the angler confirms while the page is still shown, removes the
// catch. The snack bar then offers an Undo that restores the very record (same id and photos), also
// after the page has closed; a failure is logged and said, and the catch stays listed. Without a
// container (a view driven by a test alone) the dialog still shows and nothing is removed.
QCoro::Task<void> confirmCatchDeletion(ProviderContainer* container, CatchPtr record, StillShown shown,
                                       QString logTag, CatchDeletionLook look);

} // namespace tarnwick
