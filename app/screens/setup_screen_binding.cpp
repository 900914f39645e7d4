// The setup wizard's way to the application state: the settings holder and the sync holder of the
// root container, which outlive the wizard.

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync_provider.h"
#include "setup_screen_model.h"

namespace tarnwick {

namespace {

class ContainerSetupSettings : public SetupSettings {
public:
    explicit ContainerSetupSettings(ProviderContainer& container)
        : m_container(container), m_settings(container, settingsProvider, [this] {
              if (m_changed) m_changed();
          }) {}

    QString homeCountry() const override { return m_settings.value()->homeCountry; }
    std::optional<QString> lastError() const override { return m_settings.value()->lastError; }
    void setChangedCallback(std::function<void()> callback) override { m_changed = std::move(callback); }
    QCoro::Task<void> setHomeCountry(QString code) override {
        co_await m_container.notifier(settingsProvider).setHomeCountry(std::move(code));
    }
    QCoro::Task<void> setLibraryRootPath(QString path) override {
        co_await m_container.notifier(settingsProvider).setLibraryRootPath(std::move(path));
    }
    void clearError() override { m_container.notifier(settingsProvider).clearError(); }
    // The sync runs in the root container's holders, so it goes on after the wizard is gone.
    void startSync(QString folder) override {
        SyncNotifier& sync = m_container.notifier(syncProvider);
        CatchNotifier& catches = m_container.notifier(catchProvider);
        PendingPhotoNotifier& pendingPhotos = m_container.notifier(pendingPhotoProvider);
        FishingTripNotifier& trips = m_container.notifier(fishingTripProvider);
        spawn(sync.startSync(catches, std::move(folder), &pendingPhotos, &trips), QStringLiteral("SetupScreen"));
    }

private:
    ProviderContainer& m_container;
    std::function<void()> m_changed;
    WatchedValue<SettingsStatePtr> m_settings;
};

// Installed when App is loaded. A wizard made without a root container (a view test) keeps the
// default home country and stores nothing.
const bool kInstalled = [] {
    setSetupSettingsFactory([]() -> std::shared_ptr<SetupSettings> {
        ProviderContainer* container = appContainer();
        if (!container) return nullptr;
        return std::make_shared<ContainerSetupSettings>(*container);
    });
    return true;
}();

} // namespace

} // namespace tarnwick
