/*
 * Supplies the settings page with its texts and states and carries out its actions. The getters
 * work from two watched values, the settings and the sign-in state, whose changes are passed on as
 * signals. The setters write to the settings notifier and store nothing on the page, so a getter
 * turns only when the watched value does. The longer actions are coroutines started through spawn:
 * they ask in a dialog, act on the root container's holders and report in a snack bar. The page
 * can close while one waits, which is why StillShown guards the messages and the navigation.
 */
#include "settings_screen_model.h"

#include "constants/country_config.h"
#include "core/async/async.h"
#include "core/http/service_config.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "providers/auth_provider.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync_provider.h"
#include "screens/setup_screen_model.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/library_runs.h"
#include "ui/app_navigator.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QPointer>

namespace tarnwick {

namespace {

// kTag marks the log lines written here; kPageTag goes with the tasks handed to spawn.
const QString kTag = QStringLiteral("Settings");
const QString kPageTag = QStringLiteral("SettingsScreen");

// Split literals stay out of the coroutines: g++ 12 cannot build a QStringLiteral of them there.
constexpr const char* kClearDataText =
    "This will permanently delete all catches, trips, pending photos, and POIs. Venue data and photos on disk will "
    "not be affected.\n\nThis action cannot be undone.";
constexpr const char* kDeleteAccountText =
    "This permanently deletes your server-side account, any venues you published, and their photos. Catches and "
    "photos in your library folder on this device are NOT touched.\n\nThis cannot be undone.";

} // namespace

// One signal stands for every setting, so a change of theme also makes the units and the folder be
// read again. The callbacks keep a plain pointer to the page, which holds this Watch itself.
struct SettingsScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<SettingsStatePtr> settings;
    WatchedValue<AuthStatePtr> auth;
    Watch(ProviderContainer& c, SettingsScreenModel* owner)
        : container(c),
          settings(c, settingsProvider, [owner] { emit owner->settingsChanged(); }),
          auth(c, authProvider, [owner] { emit owner->authChanged(); }) {}
};

SettingsScreenModel::SettingsScreenModel(QObject* parent) : QObject(parent) {
    // Without a root container m_watch stays null: the getters then give defaults, and the actions
    // that need a holder return at once. The legal pages still open.
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defined here, where Watch is a complete type, as its deletion requires.
SettingsScreenModel::~SettingsScreenModel() = default;

// The defaults until a root container is there.
const SettingsState& SettingsScreenModel::settings() const {
    // Static, because the function returns a reference that has to outlive the call.
    static const SettingsState defaults;
    return m_watch ? *m_watch->settings.value() : defaults;
}

QString SettingsScreenModel::libraryFolderText() const {
    return settings().libraryRootPath.value_or(QStringLiteral("Not configured"));
}

QString SettingsScreenModel::homeCountry() const { return settings().homeCountry; }

QString SettingsScreenModel::homeCountryName() const { return configForCountry(homeCountry()).name; }

bool SettingsScreenModel::imperial() const { return settings().unitSystem == UnitSystem::imperial; }

QString SettingsScreenModel::unitsText() const {
    return imperial() ? QStringLiteral("Imperial (lb, in)") : QStringLiteral("Metric (kg, cm)");
}

// These numbers are shared with themeText and setThemeIndex: 0 is system, 1 light, 2 dark. A
// change to the order has to be made in all three.
int SettingsScreenModel::themeIndex() const {
    switch (settings().themeMode) {
    case ThemeMode::light: return 1;
    case ThemeMode::dark: return 2;
    case ThemeMode::system: break;
    }
    return 0;
}

QString SettingsScreenModel::themeText() const {
    switch (themeIndex()) {
    case 1: return QStringLiteral("Light");
    case 2: return QStringLiteral("Dark");
    default: return QStringLiteral("System default");
    }
}

bool SettingsScreenModel::mapTilesEnabled() const { return settings().mapTilesEnabled; }

// The token decides, not the name: a session without a display name counts as signed in and merely
// has an empty subtitle.
bool SettingsScreenModel::signedIn() const { return m_watch && m_watch->auth.value()->token.has_value(); }

QString SettingsScreenModel::signOutSubtitle() const {
    if (!m_watch || !m_watch->auth.value()->displayName) return {};
    return QStringLiteral("Signed in as ") + *m_watch->auth.value()->displayName;
}

// Only a count of 1 drops the plural s: 1 gives "Found 1 image in the selected folder.", 3 gives
// "Found 3 images". offerImportTask does not ask for 0.
QString SettingsScreenModel::importOfferText(qsizetype count) {
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" image") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" in the selected folder.\n\nWould you like to import them now?");
}

QUrl SettingsScreenModel::privacyUrl() { return ServiceConfig::serviceUrl(QStringLiteral("/privacy")); }

QUrl SettingsScreenModel::termsUrl() { return ServiceConfig::serviceUrl(QStringLiteral("/terms")); }

// --- Actions

void SettingsScreenModel::changeLibraryFolder() { spawn(changeLibraryFolderTask(), kPageTag); }
void SettingsScreenModel::changeHomeCountry() { spawn(changeHomeCountryTask(), kPageTag); }
void SettingsScreenModel::clearAllData() { spawn(clearAllDataTask(), kPageTag); }
void SettingsScreenModel::openPrivacyPolicy() { spawn(openLegalPageTask(privacyUrl()), kPageTag); }
void SettingsScreenModel::openTermsOfService() { spawn(openLegalPageTask(termsUrl()), kPageTag); }
void SettingsScreenModel::deleteAccount() { spawn(deleteAccountTask(), kPageTag); }
void SettingsScreenModel::signOut() { spawn(signOutTask(), kPageTag); }

void SettingsScreenModel::setImperial(bool imperial) {
    if (!m_watch) return;
    spawn(m_watch->container.notifier(settingsProvider).setUnitSystem(imperial ? UnitSystem::imperial : UnitSystem::metric),
          kPageTag);
}

void SettingsScreenModel::setThemeIndex(int index) {
    // The range check comes before the mapping because the last branch takes whatever is left: an
    // index of 3 would otherwise select the system theme.
    if (!m_watch || index < 0 || index > 2) return;
    const ThemeMode mode = index == 1 ? ThemeMode::light : index == 2 ? ThemeMode::dark : ThemeMode::system;
    spawn(m_watch->container.notifier(settingsProvider).setThemeMode(mode), kPageTag);
}

void SettingsScreenModel::setMapTilesEnabled(bool enabled) {
    if (!m_watch) return;
    spawn(m_watch->container.notifier(settingsProvider).toggleMapTiles(enabled), kPageTag);
}

// Nothing is written until a folder has been picked and the question confirmed; leaving at either
// step keeps the current folder. The import offer follows only a successful change.
QCoro::Task<void> SettingsScreenModel::changeLibraryFolderTask() {
    if (!m_watch) co_return;
    const StillShown shown(this);
    // Said before the picker opens; the holder refuses too, should an import start meanwhile.
    if (LibraryRun::anyInProgress()) {
        windowServices().showSnackBar(LibrarySwitch::runInProgressText());
        co_return;
    }
    const auto& picker = platform::services().folderPicker;
    // A platform without a folder picker ends the action silently.
    if (!picker) co_return;
    const std::optional<QString> folder = co_await picker->pickFolder(QString());
    if (!folder || !shown) co_return;

    ConfirmRequest request;
    request.title = QStringLiteral("Change library folder?");
    request.text = QStringLiteral("This does not move your existing data. The new folder will start empty.");
    request.confirmLabel = QStringLiteral("Confirm");
    request.cancelLabel = QStringLiteral("Cancel");
    request.key = QStringLiteral("settings_folder_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    if (!answer.value_or(false) || !shown) co_return;

    ProviderContainer& container = m_watch->container;
    // The handler catches everything, including exceptions not derived from std::exception, and
    // keeps the exception as a pointer so that the log and the message below work from the same
    // one.
    std::exception_ptr failure;
    try {
        co_await container.notifier(settingsProvider).setLibraryRootPath(*folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The holder kept the previous folder; the angler is told why the new one was refused.
        Log::warn(kTag, QStringLiteral("Library folder change failed"), failure);
        if (shown)
            windowServices().showSnackBar(libraryFailureText(failure, QStringLiteral("Could not change library folder: ")));
        co_return;
    }
    // The new folder is already stored at this point, so a page closed meanwhile only loses the
    // offer, not the change.
    if (shown) spawn(offerImportTask(*folder), kPageTag);
}

// The folder is taken by value because the task still needs it after the dialog, when the caller's
// string may be gone.
QCoro::Task<void> SettingsScreenModel::offerImportTask(QString folder) {
    if (!m_watch) co_return;
    const StillShown shown(this);
    if (!QFileInfo::exists(folder)) co_return;
    // Direct entries only; a folder that cannot be listed makes no offer.
    const std::optional<QStringList> images = SetupScreenModel::findImages(folder);
    if (!images || images->isEmpty() || !shown) co_return;

    const ConfirmRequest request =
        SetupScreenModel::importOfferRequest(importOfferText(images->size()), QStringLiteral("settings_import_dialog"));
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    if (!answer.value_or(false) || !shown) co_return;

    // The sync runs in the root container's holders and outlives the page.
    ProviderContainer& container = m_watch->container;
    SyncNotifier& sync = container.notifier(syncProvider);
    CatchNotifier& catches = container.notifier(catchProvider);
    PendingPhotoNotifier& pendingPhotos = container.notifier(pendingPhotoProvider);
    FishingTripNotifier& trips = container.notifier(fishingTripProvider);
    spawn(sync.startSync(catches, folder, &pendingPhotos, &trips), kPageTag);
}

QCoro::Task<void> SettingsScreenModel::changeHomeCountryTask() {
    if (!m_watch) co_return;
    const StillShown shown(this);
    ProviderContainer& container = m_watch->container;
    // Read before the dialog opens and used twice: the picker receives it as the current code, and
    // the answer is compared with it afterwards.
    const QString current = container.read(settingsProvider)->homeCountry;
    DialogOptions options;
    options.key = QStringLiteral("settings_country_dialog");
    // Named first: g++ 12 cannot build these literals inside the co_await expression.
    const QUrl dialog(QStringLiteral("qrc:/Tarnwick/screens/CountryPickerDialog.qml"));
    QVariantMap properties;
    properties.insert(QStringLiteral("currentCode"), current);
    const QVariant chosen = co_await windowServices().showDialog(dialog, properties, options);
    // An invalid variant counts as no choice. An empty code or the country already set ends the
    // task as well, so nothing is written without a real change.
    if (!shown || !chosen.isValid()) co_return;
    const QString code = chosen.toString();
    if (code.isEmpty() || code == current) co_return;
    spawn(container.notifier(settingsProvider).setHomeCountry(code), kPageTag);
}

QCoro::Task<void> SettingsScreenModel::clearAllDataTask() {
    if (!m_watch) co_return;
    const StillShown shown(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Clear All Data");
    request.text = QString::fromLatin1(kClearDataText);
    request.confirmLabel = QStringLiteral("Delete Everything");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("settings_clear_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    // value_or(false) treats a dialog that gave no answer like a Cancel: only an explicit yes
    // clears the data.
    if (!answer.value_or(false) || !shown) co_return;

    // Kept as a local reference because the page may close while the journal is cleared. The
    // invalidation further down has to run even then, and going through m_watch would touch a
    // destroyed page.
    ProviderContainer& container = m_watch->container;
    std::exception_ptr failure;
    try {
        // Between a run's steps, never inside one.
        co_await journal_holders::clearJournal(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The transaction left the tables as they were.
        Log::warn(kTag, QStringLiteral("Clearing all data failed"), failure);
        if (shown) windowServices().showSnackBar(QStringLiteral("Could not clear data: ") + errorText(failure));
        co_return;
    }
    // The journal's holders were read again; the derived values follow.
    container.invalidate(venuePoiProvider);
    // Logged whether or not the page is still there; only the message depends on it.
    Log::info(kTag, QStringLiteral("All data cleared by user"));
    if (shown) windowServices().showSnackBar(QStringLiteral("All data has been cleared."), 4000);
}

QCoro::Task<void> SettingsScreenModel::openLegalPageTask(QUrl url) {
    const StillShown shown(this);
    const auto& launcher = platform::services().urlLauncher;
    // Stays false when the platform has no launcher, so that case and a failed launch end in the
    // same message with the address. No holder is needed, hence no check of m_watch.
    bool opened = false;
    if (launcher) opened = co_await launcher->launch(url);
    if (!opened && shown) windowServices().showSnackBar(QStringLiteral("Could not open ") + url.toString());
}

QCoro::Task<void> SettingsScreenModel::deleteAccountTask() {
    // Turns away a press while a deletion is running. Two presses before that can both open a
    // dialog; the flag is therefore read again after the answer, and the second confirmation stops
    // there.
    if (!m_watch || m_deletingAccount) co_return;
    const StillShown shown(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete Account");
    request.text = QString::fromLatin1(kDeleteAccountText);
    request.confirmLabel = QStringLiteral("Delete My Account");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("settings_delete_account_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    if (!answer.value_or(false)) co_return;

    ProviderContainer& container = m_watch->container;
    AuthNotifier& auth = container.notifier(authProvider);
    // The page shows the deletion as busy until the web service has answered.
    const auto setBusy = [this, &shown](bool busy) {
        // shown is asked before the member is read, since the call that clears the flag comes
        // after the service's answer, when the page may be gone. An unchanged value sends no
        // signal.
        if (!shown || m_deletingAccount == busy) return;
        m_deletingAccount = busy;
        emit deletingAccountChanged();
    };
    // A second press while the dialog was open waits for nothing more.
    if (shown && m_deletingAccount) co_return;
    // No wait lies between the check above and this call, so two confirmed dialogs cannot both get
    // past it.
    setBusy(true);
    std::exception_ptr refused;
    try {
        co_await auth.service().deleteAccount();
    } catch (...) {
        refused = std::current_exception();
    }
    // The exception was only stored, so the busy state ends here for both outcomes before success
    // and refusal part ways.
    setBusy(false);
    if (refused) {
        // The server kept the account: the session stays as it was.
        Log::warn(kTag, QStringLiteral("Account deletion failed"), refused);
        if (shown) windowServices().showSnackBar(QStringLiteral("Could not delete account: ") + errorText(refused));
        co_return;
    }
    // The account is gone: signed-out is published even when the stored credentials stay behind.
    try {
        // Not tied to shown: the session has to end even if the page closed during the deletion. A
        // failure here is only logged, and the angler still reads that the account was deleted,
        // which is true.
        co_await auth.signOut();
    } catch (...) {
        Log::warn(kTag, QStringLiteral("Account deleted, but the stored sign-in could not be removed"),
                  std::current_exception());
    }
    // A closed page must stop here, because leaveSignedOut pops the navigator and would take away
    // some other page instead.
    if (!shown) co_return;
    windowServices().showSnackBar(QStringLiteral("Account deleted."), 4000);
    leaveSignedOut();
}

QCoro::Task<void> SettingsScreenModel::signOutTask() {
    if (!m_watch) co_return;
    const StillShown shown(this);
    // An exception from signOut leaves the task at this line, so the page is not popped and stays
    // open.
    co_await m_watch->container.notifier(authProvider).signOut();
    if (shown) leaveSignedOut();
}

// Shared by sign-out and account deletion. pop() is not told which page to close, so callers first
// make sure that this one is still shown.
void SettingsScreenModel::leaveSignedOut() {
    // Signed out, this page has no account left to show: the sign-in screen under it takes the
    // window at once, not after a Back.
    AppNavigator::instance()->pop();
}

} // namespace tarnwick
