#pragma once
// The application delegate: the answers the application object asks of the program.

#include <QObject>

class QGuiApplication;

namespace tarnwick::host {

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr) : QObject(parent) {}

    // Closing the main window quits the program.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

#ifdef Q_OS_MACOS
    // The restorable window state uses the platform's secure coding.
    bool applicationSupportsSecureRestorableState() const { return true; }
#endif

    // Hands the answers to the application object.
    void attach(QGuiApplication& application) const;
};

} // namespace tarnwick::host
