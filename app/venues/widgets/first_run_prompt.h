#pragma once
// The remembered answer to the first-run catalogue prompt, in the preference store.

#include <qcoro/qcorotask.h>

namespace tarnwick {

inline constexpr const char* kVenueFirstRunPromptShownKey = "venue_first_run_prompt_shown";

// True until the prompt was answered (the key absent counts as not answered).
QCoro::Task<bool> shouldShowFirstRunCatalogPrompt();
// Stores the answer, awaiting the write.
QCoro::Task<void> markFirstRunCatalogPromptShown();

} // namespace tarnwick
