#pragma once
// The registry the host fills with the native halves of the platform services, one registrar per
// plug-in name, in the order the host asks for them. Header-only: the host compiles against it
// without linking App, and hands the filled registry to App's entry function.

#include "platform/platform_services.h"

#include <QString>
#include <QStringList>

#include <list>
#include <memory>

namespace tarnwick::platform {

class PluginRegistry;

// A native half that the registry keeps alive for the run. What App reaches of it is put into
// services() by its registration entry point.
class NativePlugin {
public:
    virtual ~NativePlugin() = default;
};

// What one plug-in's registration entry point receives.
class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString name) : m_registry(registry), m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    inline PlatformServices& services();
    // Registers the plug-in's native half under this registrar's name.
    inline void addPlugin(std::shared_ptr<NativePlugin> plugin);

private:
    PluginRegistry& m_registry;
    QString m_name;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;

    // A registrar under the plug-in's own name; the order of these requests is kept.
    virtual PluginRegistrar& registrarForPlugin(const QString& name) {
        m_order.append(name);
        return m_registrars.emplace_back(*this, name);
    }
    const QStringList& registrationOrder() const { return m_order; }
    PlatformServices& services() { return m_services; }
    // Names of the plug-ins that registered a native half, in registration order.
    const QStringList& registeredPlugins() const { return m_registered; }

private:
    friend class PluginRegistrar;
    PlatformServices m_services;
    QStringList m_order;
    QStringList m_registered;
    std::list<PluginRegistrar> m_registrars; // stable addresses
    std::list<std::shared_ptr<NativePlugin>> m_plugins;
};

inline PlatformServices& PluginRegistrar::services() { return m_registry.services(); }

inline void PluginRegistrar::addPlugin(std::shared_ptr<NativePlugin> plugin) {
    m_registry.m_registered.append(m_name);
    m_registry.m_plugins.push_back(std::move(plugin));
}

} // namespace tarnwick::platform
