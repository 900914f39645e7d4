#include "providers/settings_provider.h"

#include "core/async/async.h"
#include "core/json/json.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "core/sql/sql_error.h"
#include "services/database_service.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "utils/log.h"
#include "venues/services/venue_storage_service.h"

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

// Whether a library that could not be configured is one to forget: gone or refused for good (it
// cannot be made or written, or its database is corrupt or of a newer schema). A failure that may
// pass (the library open in another window, a database busy or locked, an error of another kind)
// keeps the stored folder for the next start.
bool isRefusedForGood(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryInUseError&) {
        return false;
    } catch (const FileSystemError&) {
        return true;
    } catch (const SqlMigrationError&) {
        return true;
    } catch (const SqlError& e) {
        return e.refusesTheFile();
    } catch (...) {
        return false;
    }
}

// What the setup wizard shows when the stored folder could not be configured.
QString libraryErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryInUseError& e) {
        return e.text();
    } catch (...) {
    }
    return QStringLiteral("Could not open your library folder (") + errorText(error) + QStringLiteral("). Please pick it again.");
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
    if (changes.clearError) next->lastError.reset();
    return next;
}

SettingsNotifier::SettingsNotifier(Ref& ref) : Notifier(ref, std::make_shared<const SettingsState>()) {}

void SettingsNotifier::publish(const SettingsState::Changes& changes) { setState(state()->copyWith(changes)); }

QCoro::Task<std::shared_ptr<platform::Preferences>> SettingsNotifier::_prefsOrThrow() {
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
        std::optional<QString> configureMessage;
        if (folder) {
            Log::setLibraryRoot(folder);
            std::exception_ptr configureError;
            try {
                co_await configureServices(*folder);
                Log::info(kTag, QStringLiteral("Services configured with saved path: ") + Log::path(*folder));
            } catch (...) {
                configureError = std::current_exception();
            }
            if (configureError && !isRefusedForGood(configureError)) {
                // Not this run, but maybe the next: the folder stays stored, and the wizard says why.
                Log::error(kTag,
                           QStringLiteral("Service configuration failed for ") + Log::path(*folder) +
                               QStringLiteral("; keeping the saved path for the next start"),
                           configureError);
                configureMessage = libraryErrorMessage(configureError);
                Log::setLibraryRoot(std::nullopt);
                folder.reset();
            } else if (configureError) {
                Log::error(kTag,
                           QStringLiteral("Service configuration failed for ") + Log::path(*folder) +
                               QStringLiteral("; clearing saved path so user can re-pick"),
                           configureError);
                configureMessage = libraryErrorMessage(configureError);
                try {
                    co_await prefs->remove(key(kLibraryRootPathKey));
                } catch (...) {
                    // The folder is given up either way; a stale key is tried and dropped again next start.
                }
                Log::setLibraryRoot(std::nullopt);
                folder.reset();
            }
        }

        if (!mounted()) co_return;
        publish({.libraryRootPath = folder, .lastError = configureMessage, .isLoaded = true});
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

QCoro::Task<void> SettingsNotifier::configureServices(QString root) {
    co_await DatabaseService::instance().configure(root);
    configurePhotoLibrary(root);
    co_await VenueStorageService::instance().configure(root);
}

QCoro::Task<void> SettingsNotifier::setLibraryRootPath(QString path) {
    const std::optional<QString> previous = state()->libraryRootPath;
    // The previous library stays this process's until the switch is over: the services that
    // already moved let go of it, and a failed switch must find it still free to go back to.
    const std::shared_ptr<LibraryLock> keepPrevious = previous ? LibraryLock::held(*previous) : nullptr;
    Log::setLibraryRoot(path);
    Log::info(kTag, QStringLiteral("Library root set to ") + Log::path(path));
    std::exception_ptr failure;
    bool stored = false;
    std::shared_ptr<platform::Preferences> prefs;
    try {
        prefs = co_await _prefsOrThrow();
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
                if (previous) co_await prefs->setString(key(kLibraryRootPathKey), *previous);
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
    publish({.libraryRootPath = path});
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
