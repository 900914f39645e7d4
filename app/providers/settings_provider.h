#pragma once
// The application's settings: loaded from the preference store on the first read, saved back on
// every change, and the one place that points the library-bound services (journal store, photo
// library, venue storage) at the angler's library folder.

#include "core/state/provider_container.h"
#include "models/unit_system.h"

#include <QString>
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
        bool clearError = false;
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
    // the previous folder then stays stored, published and configured.
    QCoro::Task<void> setLibraryRootPath(QString path);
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

    std::shared_ptr<platform::Preferences> m_prefs;
    bool m_obtainFailed = false;
};

// The settings holder; its first read starts loading the preference store.
extern const NotifierProvider<SettingsNotifier> settingsProvider;

} // namespace tarnwick
