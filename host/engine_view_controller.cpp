/*
 * Builds the App library's path beside the executable, resolves its entry symbol and calls it with
 * the window and this controller; a failure at either step is printed to stderr and returned as
 * false.
 */
#include "engine_view_controller.h"

#include "app_entry.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace tarnwick::host {

QString EngineViewController::appLibraryPath() {
#if defined(Q_OS_MACOS)
    const QString file = QStringLiteral("libApp.dylib");
#else
    const QString file = QStringLiteral("libApp.so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file);
}

bool EngineViewController::runApp(QQuickWindow* window) {
    using Entry = int (*)(QQuickWindow*, platform::PluginRegistry*);
    // An absolute file name: QLibrary then opens exactly this file and searches no other folder.
    m_app.setFileName(appLibraryPath());
    // resolve() loads the library first if needed, so a missing file and a missing symbol both
    // show up as null here. The cast is unchecked: Entry must match the function App exports.
    auto entry = reinterpret_cast<Entry>(m_app.resolve(kTarnwickAppEntrySymbol));
    if (!entry) {
        std::fprintf(stderr, "Tarnwick: cannot load App: %s\n", qPrintable(m_app.errorString()));
        return false;
    }
    const int result = entry(window, this);
    if (result != 0) {
        std::fprintf(stderr, "Tarnwick: App did not start (%d)\n", result);
        return false;
    }
    return true;
}

} // namespace tarnwick::host
