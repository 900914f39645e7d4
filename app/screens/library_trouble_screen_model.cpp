/*
 * Turns the library trouble held in the settings state into the texts and choices of a page, and
 * carries out the choice made. The getters read the watched settings anew at each call, and one
 * changed signal tells QML to read them all again. The actions go to the settings notifier; those
 * that wait run as spawned coroutines with the busy flag raised, and a new action is ignored while
 * it is up. Without an app container there is no watch: the texts are empty, the choices are all
 * off and the library actions do nothing.
 */
#include "library_trouble_screen_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"

#include <QCoreApplication>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("LibraryTroubleScreen");
} // namespace

struct LibraryTroubleScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<SettingsStatePtr> settings;
    // The callback keeps a bare pointer to the model, which owns this watch and so outlives it.
    Watch(ProviderContainer& c, LibraryTroubleScreenModel* owner)
        : container(c), settings(c, settingsProvider, [owner] { emit owner->changed(); }) {}
    // The reference points into the present settings state, so read it again after a co_await
    // rather than keep it.
    const std::optional<LibraryTrouble>& trouble() const { return settings.value()->libraryTrouble; }
    bool is(LibraryTroubleKind kind) const { return trouble() && trouble()->kind == kind; }
    SettingsNotifier& notifier() { return container.notifier(settingsProvider); }
};

LibraryTroubleScreenModel::LibraryTroubleScreenModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defaulted here and not in the header, because unique_ptr can destroy Watch only where the struct
// is complete.
LibraryTroubleScreenModel::~LibraryTroubleScreenModel() = default;

QString LibraryTroubleScreenModel::kind() const {
    if (!m_watch || !m_watch->trouble()) return {};
    switch (m_watch->trouble()->kind) {
    case LibraryTroubleKind::openElsewhere: return QStringLiteral("openElsewhere");
    case LibraryTroubleKind::openOnAnotherComputer: return QStringLiteral("openOnAnotherComputer");
    case LibraryTroubleKind::failed: return QStringLiteral("failed");
    case LibraryTroubleKind::noAppFolder: return QStringLiteral("noAppFolder");
    }
    // Reached only by a value outside the cases above; a new kind needs its own case here and in
    // title().
    return {};
}

QString LibraryTroubleScreenModel::title() const {
    if (!m_watch || !m_watch->trouble()) return {};
    switch (m_watch->trouble()->kind) {
    case LibraryTroubleKind::openElsewhere:
    case LibraryTroubleKind::openOnAnotherComputer: return QStringLiteral("Library in use");
    case LibraryTroubleKind::failed: return QStringLiteral("Library not available");
    case LibraryTroubleKind::noAppFolder: return QStringLiteral("No library in this folder");
    }
    return {};
}

QString LibraryTroubleScreenModel::message() const {
    return m_watch && m_watch->trouble() ? m_watch->trouble()->message : QString();
}

QString LibraryTroubleScreenModel::folder() const {
    return m_watch && m_watch->trouble() ? m_watch->trouble()->folder : QString();
}

// The choices by kind: openElsewhere gives retry and quit; openOnAnotherComputer gives retry, open
// anyway and quit; failed gives retry and choose another; noAppFolder gives start new and choose
// another. The test for trouble is needed beside the negated kind, since is() is also false when
// there is no trouble.
bool LibraryTroubleScreenModel::canRetry() const {
    return m_watch && m_watch->trouble() && !m_watch->is(LibraryTroubleKind::noAppFolder);
}

bool LibraryTroubleScreenModel::canOpenAnyway() const {
    return m_watch && m_watch->is(LibraryTroubleKind::openOnAnotherComputer);
}

bool LibraryTroubleScreenModel::canStartNew() const { return m_watch && m_watch->is(LibraryTroubleKind::noAppFolder); }

bool LibraryTroubleScreenModel::canChooseAnother() const {
    return m_watch && (m_watch->is(LibraryTroubleKind::failed) || m_watch->is(LibraryTroubleKind::noAppFolder));
}

bool LibraryTroubleScreenModel::canQuit() const {
    return m_watch && (m_watch->is(LibraryTroubleKind::openElsewhere) || m_watch->is(LibraryTroubleKind::openOnAnotherComputer));
}

QString LibraryTroubleScreenModel::openAnywayText(const QString& host) {
    return QStringLiteral("Tarnwick on ") + host +
           QStringLiteral(" may still be writing to this library. When two computers write one library at the same "
                          "time, catches and photos can be lost.\n\nOpen it here only if Tarnwick is closed on ") +
           host + QStringLiteral(".");
}

// An unchanged value emits nothing, so busyChanged marks real changes only.
void LibraryTroubleScreenModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void LibraryTroubleScreenModel::retry() { spawn(retryTask(), kTag); }
void LibraryTroubleScreenModel::openAnyway() { spawn(openAnywayTask(), kTag); }
void LibraryTroubleScreenModel::startNewLibrary() { spawn(startNewLibraryTask(), kTag); }

// Runs at once without raising the busy flag, but is ignored while one of the tasks has it raised.
void LibraryTroubleScreenModel::chooseAnotherFolder() {
    if (m_watch && !m_busy) m_watch->notifier().chooseAnotherLibrary();
}

void LibraryTroubleScreenModel::quit() { QCoreApplication::quit(); }

QCoro::Task<void> LibraryTroubleScreenModel::retryTask() {
    // The flag is tested and raised with no wait between, so a second press finds it up and ends
    // here.
    if (!m_watch || m_busy) co_return;
    const StillShown shown(this);
    setBusy(true);
    SettingsNotifier& settings = m_watch->notifier();
    co_await settings.retryLibrary();
    // The page may have gone during the wait; setBusy would then touch a destroyed model, so the
    // guard made before the wait is asked first.
    if (shown) setBusy(false);
}

QCoro::Task<void> LibraryTroubleScreenModel::openAnywayTask() {
    // The kind is checked again because the trouble may have changed since the button was drawn.
    if (!m_watch || m_busy || !canOpenAnyway()) co_return;
    const StillShown shown(this);
    const QString host = m_watch->trouble()->host;
    ConfirmRequest request;
    request.title = QStringLiteral("Open this library anyway?");
    request.text = openAnywayText(host);
    request.confirmLabel = QStringLiteral("Open anyway");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("library_open_anyway_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    // No answer counts as a refusal. The page is tested before any member is used again, as it may
    // have closed while the dialog was open.
    if (!answer.value_or(false) || !shown) co_return;
    setBusy(true);
    SettingsNotifier& settings = m_watch->notifier();
    co_await settings.openLibraryAnyway();
    if (shown) setBusy(false);
}

QCoro::Task<void> LibraryTroubleScreenModel::startNewLibraryTask() {
    if (!m_watch || m_busy || !canStartNew()) co_return;
    const StillShown shown(this);
    setBusy(true);
    SettingsNotifier& settings = m_watch->notifier();
    co_await settings.startNewLibraryHere();
    if (shown) setBusy(false);
}

} // namespace tarnwick
