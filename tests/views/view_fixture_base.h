#pragma once
// What the view fixtures share: a fresh library folder, fake platform services and a state
// container made the application's, per test. A finished session is kept until the program ends:
// views made on its container may be destroyed later (QML destroys them deferred) and still hold
// subscriptions to it.

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick {

class ViewFixtureBase : public QObject {
public:
    ~ViewFixtureBase() override { teardown(); }

protected:
    // A new library whose stored preferences are its root path, then `defaults`, then
    // `preferences`; its container becomes the application's.
    void openSession(const QVariantMap& defaults, const QVariantMap& preferences) {
        m_library = std::make_unique<TempLibrary>();
        m_library->ensureAppFolder();
        m_platform = std::make_unique<FakePlatform>(m_library->root());
        auto& values = m_platform->preferences->data().values;
        values[QStringLiteral("library_root_path")] = m_library->root();
        for (auto it = defaults.begin(); it != defaults.end(); ++it) values[it.key()] = it.value();
        for (auto it = preferences.begin(); it != preferences.end(); ++it) values[it.key()] = it.value();
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
    }

    // Runs the event loop until the settings have loaded and `ready` holds (10 s at the most).
    void waitForSession(const std::function<bool()>& ready = {}) {
        QDeadlineTimer deadline(10000);
        while ((!m_container->read(settingsProvider)->isLoaded || (ready && !ready())) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Ends the session (the session's server, if any, goes with it); false when none was open.
    bool retireSession() {
        if (!m_container) return false;
        setAppContainer(nullptr);
        m_retired.push_back(std::make_unique<Retired>(std::move(m_library), std::move(m_platform),
                                                      std::move(m_container), std::move(m_server)));
        return true;
    }

    // The container goes before the platform it reads; then every kept session.
    void teardown() {
        setAppContainer(nullptr);
        m_container.reset();
        m_platform.reset();
        while (!m_retired.empty()) m_retired.pop_back(); // the latest first
    }

    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<ProviderContainer> m_container;
    // A stand-in server that belongs to this session alone.
    std::unique_ptr<StandInServer> m_server;

private:
    struct Retired {
        std::unique_ptr<TempLibrary> library;
        std::unique_ptr<FakePlatform> platform;
        std::unique_ptr<ProviderContainer> container;
        std::unique_ptr<StandInServer> server;
        Retired(std::unique_ptr<TempLibrary> l, std::unique_ptr<FakePlatform> p, std::unique_ptr<ProviderContainer> c,
                std::unique_ptr<StandInServer> s)
            : library(std::move(l)), platform(std::move(p)), container(std::move(c)), server(std::move(s)) {}
        ~Retired() {
            container.reset();
            platform.reset();
        }
    };
    std::vector<std::unique_ptr<Retired>> m_retired;
};

} // namespace tarnwick
