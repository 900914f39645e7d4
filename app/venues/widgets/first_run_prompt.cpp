/*
 * Keeps one boolean in the platform's preference store, which is obtained anew for each read or
 * write.
 */
#include "venues/widgets/first_run_prompt.h"

#include "exceptions/exceptions.h"
#include "platform/platform.h"

namespace tarnwick {

namespace {

QCoro::Task<std::shared_ptr<platform::Preferences>> openPreferences() {
    const auto& store = platform::services().preferences;
    // Throwing, rather than reading as unanswered, keeps the prompt from being offered where its
    // answer could not be stored.
    if (!store) throw StateError(QStringLiteral("No preference store is available"));
    co_return co_await store->obtain();
}

} // namespace

QCoro::Task<bool> shouldShowFirstRunCatalogPrompt() {
    const auto prefs = co_await openPreferences();
    co_return !prefs->getBool(QString::fromLatin1(kVenueFirstRunPromptShownKey)).value_or(false);
}

QCoro::Task<void> markFirstRunCatalogPromptShown() {
    const auto prefs = co_await openPreferences();
    co_await prefs->setBool(QString::fromLatin1(kVenueFirstRunPromptShownKey), true);
}

} // namespace tarnwick
