#pragma once
// The view controller of the embedded Qt Quick engine: it is the plug-in registry the native
// halves go into, gives the window its preferred content size, and runs App in the window.

#include "platform/plugin_registry.h"

#include <QLibrary>
#include <QObject>
#include <QSize>

class QQuickWindow;

namespace tarnwick::host {

class EngineViewController : public QObject, public platform::PluginRegistry {
    Q_OBJECT
public:
    explicit EngineViewController(QObject* parent = nullptr) : QObject(parent) {}

    // The size the engine's view asks for when it becomes a window's content.
    QSize preferredSize() const { return {800, 600}; }

    // The App library's file: in the program's own folder, never searched for elsewhere.
    static QString appLibraryPath();

    // Loads App and runs its entry with the window and this registry. False (with the reason on
    // the console) when App cannot be loaded or does not start.
    bool runApp(QQuickWindow* window);

private:
    QLibrary m_app;
};

} // namespace tarnwick::host
