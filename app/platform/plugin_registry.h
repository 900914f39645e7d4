#pragma once
// The registry the host fills with the native halves of the platform services, one registrar per
// plug-in name, in the order the host asks for them. Header-only: the host compiles against it
// without linking App, and hands the filled registry to App's entry function.

#include "platform/platform_services.h"

#include <QString>
#include <QStringList>

#include <list>

namespace tarnwick::platform {

class PluginRegistry;

// What one plug-in's registration entry point receives.
class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString name) : m_registry(registry), m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    inline PlatformServices& services();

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

private:
    PlatformServices m_services;
    QStringList m_order;
    std::list<PluginRegistrar> m_registrars; // stable addresses
};

inline PlatformServices& PluginRegistrar::services() { return m_registry.services(); }

} // namespace tarnwick::platform
