#include "providers/settings_provider.h"

#include "core/async/async.h"
#include "core/json/json.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "core/sql/sql_error.h"
#include "services/database_service.h"
#include "services/library_lock.h"
#include "services/library_runs.h"
#include "services/photo_library_service.h"
#include "utils/log.h"
#include "venues/services/venue_storage_service.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("Settings");
const QString kNotLoaded =
    QStringLiteral("Settings not yet loaded. Wait for isLoaded to be true before calling settings methods.");

QString key(const char* name) { return QString::fromLatin1(name); }

QStringList decodeTags(const QString& text) {
    const json::Json value = json::parse(text);
    if (!value.is_array()) throw FormatError(QStringLiteral("custom_poi_tags is not a JSON array"));
    QStringList tags;
    for (const auto& element : value) {
        if (!element.is_string()) throw FormatError(QStringLiteral("custom_poi_tags holds an element that is not text"));
        tags.append(json::fromStd(element.get<std::string>()));
    }
    return tags;
}

// Out of the coroutines: g++ 12 cannot build a QStringLiteral of split literals there.
QString notFoundText(const QString& folder) {
    return QStringLiteral("Your library folder ") + folder +
           QStringLiteral(" was not found. If it is on a drive or network share that is not connected yet, "
                          "connect it and try again.");
}

QString noAppFolderText(const QString& folder) {
    return QStringLiteral("Your library folder ") + folder +
           QStringLiteral(" no longer holds its Tarnwick folder. If you moved the library, choose the folder it is "
                          "in now, or start a new library here.");
}

// What the angler is told about a stored library folder that could not be opened and is kept.
LibraryTrouble troubleFor(const QString& folder, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryHeldElsewhereError& e) {
        return {LibraryTroubleKind::openOnAnotherComputer, folder, e.text(), e.host()};
    } catch (const LibraryLockUnnamedError&) {
        // No window is claimed; the gate asks again by itself (retryInFor).
        return {LibraryTroubleKind::openElsewhere, folder,
                QStringLiteral("This library's lock file names no Tarnwick window; trying again in a few seconds."), {}};
    } catch (const LibraryInUseError& e) {
        return {LibraryTroubleKind::openElsewhere, folder, e.text(), {}};
    } catch (const LibraryNotWritableError& e) {
        if (const std::optional<QString> reason = e.reason()) {
            return {LibraryTroubleKind::failed, folder, QStringLiteral("Could not open your library folder (") + *reason +
                                                            QStringLiteral("). ") + e.advice(), {}};
        }
    } catch (const LibraryLockBlockedError& e) {
        return {LibraryTroubleKind::failed, folder,
                QStringLiteral("Could not open your library folder (") + e.reason() + QStringLiteral("). ") + e.advice(), {}};
    } catch (...) {
    }
    return {LibraryTroubleKind::failed, folder,
            QStringLiteral("Could not open your library folder (") + errorText(error) + QStringLiteral(")."), {}};
}

// When to ask for the library again by itself: a lock file that names no window yet.
std::optional<qint64> retryInFor(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryLockUnnamedError& unnamed) {
        return unnamed.retryInMs();
    } catch (...) {
    }
    return std::nullopt;
}

QString encodeTags(const QStringList& tags) {
    json::Json array = json::Json::array();
    for (const auto& tag : tags) array.push_back(json::toStd(tag));
    return QString::fromUtf8(json::dump(array));
}

} // namespace

QString valueName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

SettingsStatePtr SettingsState::copyWith(const Changes& changes) const {
    auto next = std::make_shared<SettingsState>(*this);
    if (changes.libraryRootPath) next->libraryRootPath = changes.libraryRootPath;
    if (changes.unitSystem) next->unitSystem = *changes.unitSystem;
    if (changes.customPoiTags) next->customPoiTags = *changes.customPoiTags;
    if (changes.mapTilesEnabled) next->mapTilesEnabled = *changes.mapTilesEnabled;
    if (changes.themeMode) next->themeMode = *changes.themeMode;
    if (changes.hasSeenPhotoSwipeHint) next->hasSeenPhotoSwipeHint = *changes.hasSeenPhotoSwipeHint;
    if (changes.homeCountry) next->homeCountry = *changes.homeCountry;
    if (changes.lastError) next->lastError = changes.lastError;
    if (changes.isLoaded) next->isLoaded = *changes.isLoaded;
    if (changes.libraryTrouble) next->libraryTrouble = changes.libraryTrouble;
    if (changes.libraryNotice) next->libraryNotice = changes.libraryNotice;
    if (changes.clearError) next->lastError.reset();
    if (changes.clearLibraryTrouble) next->libraryTrouble.reset();
    if (changes.clearLibraryNotice) next->libraryNotice.reset();
    return next;
}

SettingsNotifier::SettingsNotifier(Ref& ref) : Notifier(ref, std::make_shared<const SettingsState>()) {}

void SettingsNotifier::publish(const SettingsState::Changes& changes) { setState(state()->copyWith(changes)); }

QCoro::Task<std::shared_ptr<platform::Preferences>> SettingsNotifier::_prefsOrThrow() {
    // The window that does not hold its library leaves the preferences to the one that does.
    if (const auto& trouble = state()->libraryTrouble;
        trouble && (trouble->kind == LibraryTroubleKind::openElsewhere || trouble->kind == LibraryTroubleKind::openOnAnotherComputer)) {
        throw StateError(trouble->message);
    }
    // Handed out as a copy: co_return of a member lvalue would move out of it.
    std::shared_ptr<platform::Preferences> handle = m_prefs;
    if (handle) co_return handle;
    if (!m_obtainFailed) throw StateError(kNotLoaded);
    // The load could not open the store; a later operation tries again rather than failing for
    // the rest of the run.
    handle = co_await platform::services().preferences->obtain();
    m_prefs = handle;
    m_obtainFailed = false;
    co_return handle;
}

QCoro::Task<void> SettingsNotifier::_load() {
    std::exception_ptr failure;
    try {
        std::shared_ptr<platform::Preferences> prefs;
        try {
            prefs = co_await platform::services().preferences->obtain();
        } catch (...) {
            m_obtainFailed = true;
            throw;
        }
        m_prefs = prefs;

        const std::optional<QString> storedRoot = prefs->getString(key(kLibraryRootPathKey));
        const std::optional<QString> unitText = prefs->getString(key(kUnitSystemKey));
        const std::optional<QString> tagsText = prefs->getString(key(kCustomPoiTagsKey));
        const QStringList tags = tagsText ? decodeTags(*tagsText) : QStringList();
        const bool mapTiles = prefs->getBool(key(kMapTilesEnabledKey)).value_or(true);
        const std::optional<QString> themeText = prefs->getString(key(kThemeModeKey));
        const bool hintSeen = prefs->getBool(key(kHasSeenPhotoSwipeHintKey)).value_or(false);
        const QString country = prefs->getString(key(kHomeCountryKey)).value_or(QStringLiteral("IE"));

        ThemeMode theme = ThemeMode::system;
        if (themeText == QStringLiteral("light")) theme = ThemeMode::light;
        if (themeText == QStringLiteral("dark")) theme = ThemeMode::dark;
        if (!mounted()) co_return;
        publish({.unitSystem = unitText == QStringLiteral("imperial") ? UnitSystem::imperial : UnitSystem::metric,
                 .customPoiTags = tags,
                 .mapTilesEnabled = mapTiles,
                 .themeMode = theme,
                 .hasSeenPhotoSwipeHint = hintSeen,
                 .homeCountry = country});

        std::optional<QString> folder = storedRoot;
        Opened opened;
        if (folder) {
            opened = co_await openStoredLibrary(*folder, std::nullopt, false);
            if (!opened.open) folder.reset();
        }

        if (!mounted()) co_return;
        publish({.libraryRootPath = folder,
                 .lastError = opened.forgottenMessage,
                 .isLoaded = true,
                 .libraryTrouble = opened.trouble,
                 .libraryNotice = opened.notice});
        retryLibraryIn(opened.retryInMs);
        Log::info(kTag, QStringLiteral("Settings loaded: libraryRoot=") +
                            (folder ? Log::path(*folder) : QStringLiteral("null")) + QStringLiteral(", unitSystem=") +
                            textForm(state()->unitSystem));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    Log::error(kTag, QStringLiteral("Settings load failed"), failure);
    if (!mounted()) co_return;
    publish({.lastError = QStringLiteral("Failed to load settings: ") + errorText(failure), .isLoaded = true});
}

QCoro::Task<SettingsNotifier::Opened> SettingsNotifier::openStoredLibrary(QString folder, std::optional<QString> takeOverFrom,
                                                                          bool allowNewLibrary) {
    Opened opened;
    const QFileInfo info(folder);
    if (!info.exists()) {
        // A drive or share not mounted yet looks just like a folder that was removed: kept.
        Log::warn(kTag, QStringLiteral("The saved library folder was not found: ") + Log::path(folder));
        opened.trouble = LibraryTrouble{LibraryTroubleKind::failed, folder, notFoundText(folder), {}};
        co_return opened;
    }
    if (info.isDir() && !allowNewLibrary && !QFileInfo(folder + QStringLiteral("/Tarnwick")).isDir()) {
        // An empty mount point, or a library moved away: not silently started afresh.
        Log::warn(kTag, QStringLiteral("The saved library folder holds no Tarnwick folder: ") + Log::path(folder));
        opened.trouble = LibraryTrouble{LibraryTroubleKind::noAppFolder, folder, noAppFolderText(folder), {}};
        co_return opened;
    }

    Log::setLibraryRoot(folder);
    std::exception_ptr configureError;
    try {
        // Taken here, when asked to open a library that another computer holds; the services share it.
        const std::shared_ptr<LibraryLock> takenOver = takeOverFrom ? LibraryLock::acquire(folder, takeOverFrom) : nullptr;
        co_await configureServices(folder);
        Log::info(kTag, QStringLiteral("Services configured with saved path: ") + Log::path(folder));
    } catch (...) {
        configureError = std::current_exception();
    }
    if (configureError && info.exists() && !info.isDir()) {
        // Really gone: there is no folder there any more.
        Log::error(kTag,
                   QStringLiteral("Service configuration failed for ") + Log::path(folder) +
                       QStringLiteral("; clearing saved path so user can re-pick"),
                   configureError);
        opened.forgottenMessage = QStringLiteral("Could not open your library folder (") + errorText(configureError) +
                                  QStringLiteral("). Please pick it again.");
        try {
            if (m_prefs) co_await m_prefs->remove(key(kLibraryRootPathKey));
        } catch (...) {
            // The folder is given up either way; a stale key is tried and dropped again next start.
        }
        Log::setLibraryRoot(std::nullopt);
        co_return opened;
    }
    if (configureError) {
        // Not this time, but maybe the next: the folder stays stored, and the gate says why.
        Log::error(kTag,
                   QStringLiteral("Service configuration failed for ") + Log::path(folder) +
                       QStringLiteral("; keeping the saved path"),
                   configureError);
        Log::setLibraryRoot(std::nullopt);
        opened.trouble = troubleFor(folder, configureError);
        opened.retryInMs = retryInFor(configureError);
        co_return opened;
    }
    opened.open = true;
    opened.notice = VenueStorageService::instance().takeNotice();
    co_return opened;
}

QCoro::Task<void> SettingsNotifier::reopenStoredLibrary(QString folder, std::optional<QString> takeOverFrom,
                                                        bool allowNewLibrary) {
    const Opened opened = co_await openStoredLibrary(folder, std::move(takeOverFrom), allowNewLibrary);
    if (!mounted()) co_return;
    if (opened.open) {
        publish({.libraryRootPath = folder, .libraryNotice = opened.notice, .clearLibraryTrouble = true});
        Log::info(kTag, QStringLiteral("Library opened: ") + Log::path(folder));
    } else if (opened.trouble) {
        publish({.libraryTrouble = opened.trouble});
        retryLibraryIn(opened.retryInMs);
    } else {
        publish({.lastError = opened.forgottenMessage, .clearLibraryTrouble = true});
    }
}

void SettingsNotifier::retryLibraryIn(std::optional<qint64> delayMs) {
    if (!delayMs) return;
    if (!m_retryTimer) {
        m_retryTimer = std::make_unique<QTimer>();
        m_retryTimer->setSingleShot(true);
        // The timer goes with this holder: no retry outlives it.
        QObject::connect(m_retryTimer.get(), &QTimer::timeout, [this] {
            if (mounted()) spawn(retryLibrary(), kTag);
        });
    }
    // Just past the moment a starting window would have written itself in.
    m_retryTimer->start(int(std::clamp<qint64>(*delayMs + 250, 250, 15000)));
}

QCoro::Task<void> SettingsNotifier::retryLibrary() {
    const std::optional<LibraryTrouble> trouble = state()->libraryTrouble;
    if (!trouble) co_return;
    // The folder as stored now: the window that held the library may have moved on to another.
    std::optional<QString> folder = trouble->folder;
    if (m_prefs) folder = m_prefs->getString(key(kLibraryRootPathKey));
    if (!folder) {
        publish({.clearLibraryTrouble = true});
        co_return;
    }
    co_await reopenStoredLibrary(*folder, std::nullopt, false);
}

QCoro::Task<void> SettingsNotifier::openLibraryAnyway() {
    const std::optional<LibraryTrouble> trouble = state()->libraryTrouble;
    if (!trouble || trouble->kind != LibraryTroubleKind::openOnAnotherComputer) co_return;
    Log::warn(kTag, QStringLiteral("Opening the library although Tarnwick on ") + trouble->host + QStringLiteral(" holds it"));
    co_await reopenStoredLibrary(trouble->folder, trouble->host, false);
}

QCoro::Task<void> SettingsNotifier::startNewLibraryHere() {
    const std::optional<LibraryTrouble> trouble = state()->libraryTrouble;
    if (!trouble || trouble->kind != LibraryTroubleKind::noAppFolder) co_return;
    Log::info(kTag, QStringLiteral("Starting a new library in ") + Log::path(trouble->folder));
    co_await reopenStoredLibrary(trouble->folder, std::nullopt, true);
}

void SettingsNotifier::chooseAnotherLibrary() {
    const std::optional<LibraryTrouble>& trouble = state()->libraryTrouble;
    // Not over a library that is only busy: that window writes nothing.
    if (!trouble || trouble->kind == LibraryTroubleKind::openElsewhere || trouble->kind == LibraryTroubleKind::openOnAnotherComputer)
        return;
    publish({.clearLibraryTrouble = true});
}

void SettingsNotifier::clearLibraryNotice() { publish({.clearLibraryNotice = true}); }

QCoro::Task<void> SettingsNotifier::configureServices(QString root) {
    co_await DatabaseService::instance().configure(root);
    configurePhotoLibrary(root);
    co_await VenueStorageService::instance().configure(root);
}

QCoro::Task<void> SettingsNotifier::setLibraryRootPath(QString path) {
    // Refused before anything is stored while an import runs; and no import starts until this ends.
    const LibrarySwitch switching;
    const std::optional<QString> previous = state()->libraryRootPath;
    // The previous library stays this process's until the switch is over: the services that
    // already moved let go of it, and a failed switch must find it still free to go back to.
    const std::shared_ptr<LibraryLock> keepPrevious = previous ? LibraryLock::held(*previous) : nullptr;
    Log::setLibraryRoot(path);
    Log::info(kTag, QStringLiteral("Library root set to ") + Log::path(path));
    std::exception_ptr failure;
    bool stored = false;
    std::optional<QString> storedBefore;
    std::shared_ptr<platform::Preferences> prefs;
    try {
        prefs = co_await _prefsOrThrow();
        // What is stored may be a folder kept for later (one that could not be opened), not the
        // published one: a failed change puts back what was stored.
        storedBefore = prefs->getString(key(kLibraryRootPathKey));
        co_await prefs->setString(key(kLibraryRootPathKey), path);
        stored = true;
        // Named outside the co_await: g++ 12 destroys a capturing lambda temporary of a co_await
        // expression twice, which drops a reference of every captured string.
        const auto configureJournal = [path] { return DatabaseService::instance().configure(path); };
        co_await Log::time<void>(kTag, QStringLiteral("DatabaseService.configure"), configureJournal);
        configurePhotoLibrary(path);
        co_await VenueStorageService::instance().configure(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A folder that cannot be used is not kept: the previous one stays stored, published and
        // in use (the services go back to it), and the caller hears why.
        Log::setLibraryRoot(previous);
        if (stored) {
            try {
                if (storedBefore) co_await prefs->setString(key(kLibraryRootPathKey), *storedBefore);
                else co_await prefs->remove(key(kLibraryRootPathKey));
            } catch (...) {
                Log::warn(kTag, QStringLiteral("Could not restore the stored library folder"), std::current_exception());
            }
        }
        if (previous) {
            try {
                co_await configureServices(*previous);
            } catch (...) {
                Log::warn(kTag, QStringLiteral("Could not reopen the previous library folder"), std::current_exception());
            }
        }
        std::rethrow_exception(failure);
    }
    Log::info(kTag, QStringLiteral("Services configured"));
    if (!mounted()) co_return;
    publish({.libraryRootPath = path, .libraryNotice = VenueStorageService::instance().takeNotice(), .clearLibraryTrouble = true});
}

QCoro::Task<void> SettingsNotifier::setHomeCountry(QString code) {
    Log::info(kTag, QStringLiteral("Home country set to ") + code);
    const auto prefs = co_await _prefsOrThrow();
    co_await prefs->setString(key(kHomeCountryKey), code);
    if (!mounted()) co_return;
    publish({.homeCountry = code});
}

QCoro::Task<void> SettingsNotifier::setThemeMode(ThemeMode mode) {
    Log::info(kTag, QStringLiteral("Theme mode set to ") + valueName(mode));
    const auto prefs = co_await _prefsOrThrow();
    co_await prefs->setString(key(kThemeModeKey), valueName(mode));
    if (!mounted()) co_return;
    publish({.themeMode = mode});
}

QCoro::Task<void> SettingsNotifier::setUnitSystem(UnitSystem unitSystem) {
    Log::info(kTag, QStringLiteral("Unit system set to ") + valueName(unitSystem));
    const auto prefs = co_await _prefsOrThrow();
    co_await prefs->setString(key(kUnitSystemKey), valueName(unitSystem));
    if (!mounted()) co_return;
    publish({.unitSystem = unitSystem});
}

QCoro::Task<void> SettingsNotifier::toggleMapTiles(bool enabled) {
    const auto prefs = co_await _prefsOrThrow();
    co_await prefs->setBool(key(kMapTilesEnabledKey), enabled);
    if (!mounted()) co_return;
    publish({.mapTilesEnabled = enabled});
}

QCoro::Task<void> SettingsNotifier::addCustomPoiTag(QString tag) {
    const auto prefs = co_await _prefsOrThrow();
    QStringList tags = state()->customPoiTags;
    tags.append(tag);
    co_await prefs->setString(key(kCustomPoiTagsKey), encodeTags(tags));
    if (!mounted()) co_return;
    publish({.customPoiTags = tags});
}

QCoro::Task<void> SettingsNotifier::markPhotoSwipeHintSeen() {
    if (state()->hasSeenPhotoSwipeHint) co_return;
    const auto prefs = co_await _prefsOrThrow();
    co_await prefs->setBool(key(kHasSeenPhotoSwipeHintKey), true);
    if (!mounted()) co_return;
    publish({.hasSeenPhotoSwipeHint = true});
}

void SettingsNotifier::clearError() { publish({.clearError = true}); }

QCoro::Task<void> SettingsNotifier::syncPopularVenuesNow() {
    const QString country = state()->homeCountry;
    std::exception_ptr failure;
    try {
        const auto syncVenues = [country] { return VenueStorageService::instance().syncPopularVenues(country); };
        co_await Log::time<void>(kTag, QStringLiteral("syncPopularVenues"), syncVenues);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    Log::warn(kTag, QStringLiteral("Venue sync failed"), failure);
    if (!mounted()) co_return;
    publish({.lastError = QStringLiteral("Venue sync failed: ") + errorText(failure)});
}

const NotifierProvider<SettingsNotifier> settingsProvider{[](Ref& ref) {
    auto holder = std::make_shared<SettingsNotifier>(ref);
    spawn(holder->_load(), kTag);
    return holder;
}};

} // namespace tarnwick
