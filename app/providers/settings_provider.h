#pragma once
// The application's settings: loaded from the preference store on the first read, saved back on
// every change, and the one place that points the library-bound services (journal store, photo
// library, venue storage) at the angler's library folder.

#include "core/state/provider_container.h"
#include "models/unit_system.h"

#include <QString>
#include <QTimer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

namespace platform {
class Preferences;
}

enum class ThemeMode { system, light, dark };

// "system" / "light" / "dark".
QString valueName(ThemeMode mode);

// Why the stored library folder is not open while it stays stored; the root gate says so and
// offers the ways on that fit.
enum class LibraryTroubleKind {
    openElsewhere,         // held by another Tarnwick window: try again or quit
    openOnAnotherComputer, // held by Tarnwick on `host`: try again, open anyway, or quit
    failed,                // could not be opened for now (missing drive, full or read-only disk, ...)
    noAppFolder,           // the folder is there but no longer holds its "Tarnwick" folder
};

struct LibraryTrouble {
    LibraryTroubleKind kind = LibraryTroubleKind::failed;
    QString folder;
    // What the angler is told.
    QString message;
    // The other computer, for openOnAnotherComputer.
    QString host;
};

struct SettingsState;
using SettingsStatePtr = std::shared_ptr<const SettingsState>;

// Immutable; changed only by building a copy. Every publication is a new object, so every
// watcher is told (select a field to be told only of that field's changes).
struct SettingsState {
    std::optional<QString> libraryRootPath;
    UnitSystem unitSystem = UnitSystem::metric;
    QStringList customPoiTags;
    bool mapTilesEnabled = true;
    ThemeMode themeMode = ThemeMode::system;
    bool hasSeenPhotoSwipeHint = false;
    QString homeCountry = QStringLiteral("IE");
    // Message of the last failed load, library configuration or venue download.
    std::optional<QString> lastError;
    // True once the preferences were read and the library folder configured or given up.
    bool isLoaded = false;
    // Set while the stored library folder could not be opened but is kept (libraryRootPath none).
    std::optional<LibraryTrouble> libraryTrouble;
    // Something about the library to tell the angler once (a damaged catalogue set aside).
    std::optional<QString> libraryNotice;

    // The fields to change; a field left none keeps its value, so none clears neither
    // libraryRootPath nor lastError. Only clearError clears lastError, whatever else is given.
    struct Changes {
        std::optional<QString> libraryRootPath;
        std::optional<UnitSystem> unitSystem;
        std::optional<QStringList> customPoiTags;
        std::optional<bool> mapTilesEnabled;
        std::optional<ThemeMode> themeMode;
        std::optional<bool> hasSeenPhotoSwipeHint;
        std::optional<QString> homeCountry;
        std::optional<QString> lastError;
        std::optional<bool> isLoaded;
        std::optional<LibraryTrouble> libraryTrouble;
        std::optional<QString> libraryNotice;
        bool clearError = false;
        bool clearLibraryTrouble = false;
        bool clearLibraryNotice = false;
    };
    SettingsStatePtr copyWith(const Changes& changes) const;
};

class SettingsNotifier : public Notifier<SettingsStatePtr> {
public:
    static constexpr const char* kLibraryRootPathKey = "library_root_path";
    static constexpr const char* kUnitSystemKey = "unit_system";
    static constexpr const char* kCustomPoiTagsKey = "custom_poi_tags";
    static constexpr const char* kMapTilesEnabledKey = "map_tiles_enabled";
    static constexpr const char* kThemeModeKey = "theme_mode";
    static constexpr const char* kHasSeenPhotoSwipeHintKey = "has_seen_photo_swipe_hint";
    static constexpr const char* kHomeCountryKey = "home_country";

    explicit SettingsNotifier(Ref& ref);

    // Started by the provider; never raises (failures become lastError, isLoaded is set anyway).
    QCoro::Task<void> _load();
    // Journal store, photo library, venue storage, in this order; an error ends the sequence.
    QCoro::Task<void> configureServices(QString root);

    // Saves the folder, then configures the services on it, then publishes it. Raises on failure;
    // the previous folder then stays stored, published and configured. LibraryBusyError, before
    // anything is stored, while a folder sync or a photo import runs.
    QCoro::Task<void> setLibraryRootPath(QString path);

    // The ways on from a stored library folder that could not be opened (libraryTrouble):
    // open the stored folder again; open it although Tarnwick on another computer holds it;
    // start a new library in a folder that no longer holds its "Tarnwick" folder; or leave it
    // for the setup wizard to pick another (the stored one stays until another is stored).
    QCoro::Task<void> retryLibrary();
    QCoro::Task<void> openLibraryAnyway();
    QCoro::Task<void> startNewLibraryHere();
    void chooseAnotherLibrary();
    void clearLibraryNotice();
    QCoro::Task<void> setHomeCountry(QString code);
    QCoro::Task<void> setThemeMode(ThemeMode mode);
    QCoro::Task<void> setUnitSystem(UnitSystem unitSystem);
    // Stores the value given (not a flip).
    QCoro::Task<void> toggleMapTiles(bool enabled);
    // Appends as given: no trimming, no test for a tag already listed.
    QCoro::Task<void> addCustomPoiTag(QString tag);
    QCoro::Task<void> markPhotoSwipeHintSeen();
    void clearError();
    // Downloads the home country's popular venues; never raises (a failure becomes lastError).
    QCoro::Task<void> syncPopularVenuesNow();

    // The preference store handle. Before the load obtained it: StateError "Settings not yet
    // loaded. …". When the load could not open the store, this tries to open it again.
    QCoro::Task<std::shared_ptr<platform::Preferences>> _prefsOrThrow();

private:
    void publish(const SettingsState::Changes& changes);

    // What opening the stored folder came to.
    struct Opened {
        bool open = false;
        std::optional<LibraryTrouble> trouble;
        std::optional<QString> forgottenMessage; // the folder is gone and was forgotten
        std::optional<QString> notice;
        std::optional<qint64> retryInMs; // asked again by itself after this long
    };
    QCoro::Task<Opened> openStoredLibrary(QString folder, std::optional<QString> takeOverFrom, bool allowNewLibrary);
    QCoro::Task<void> reopenStoredLibrary(QString folder, std::optional<QString> takeOverFrom, bool allowNewLibrary);

    // Asks for the stored library again after that long (a lock file that names no window yet).
    void retryLibraryIn(std::optional<qint64> delayMs);

    std::shared_ptr<platform::Preferences> m_prefs;
    bool m_obtainFailed = false;
    std::unique_ptr<QTimer> m_retryTimer;
};

// The settings holder; its first read starts loading the preference store.
extern const NotifierProvider<SettingsNotifier> settingsProvider;

} // namespace tarnwick
