#pragma once
// The application frame around the window's one page stack: the cold-start stopwatch of the entry
// point, the theme mode the frame follows, and the two gates at the stack's root that choose the
// first screen from the settings and the sign-in state.
//
// The gates sit at the root of the stack, so pages pushed over the shell stay open when a gate
// changes its choice underneath them (a sign-out while the settings page is open).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tarnwick {

// The program-wide stopwatch from the first statement of the entry point to the first frame built
// with loaded settings; none once that time was reported.
std::optional<QElapsedTimer>& coldStartStopwatch();
// Creates and starts the stopwatch (again, for tests).
void startColdStartStopwatch();
// Logs "First useful frame reached in <ms>ms" under "ColdStart" when the stopwatch is set and
// running, then clears it; later calls log nothing. True when it logged.
bool reportColdStart();

// The root of the window: follows the settings' theme mode only, so a change of any other setting
// leaves the frame alone.
class TarnwickAppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "system", "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
public:
    explicit TarnwickAppModel(QObject* parent = nullptr);
    ~TarnwickAppModel() override;
    QString themeMode() const;
signals:
    void themeModeChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

// The root gate: a loading page until the settings are loaded, then the setup wizard while no
// library folder is set, else the sign-in gate. A stored folder that could not be opened but is
// kept (open in another window, a drive not there yet) shows what happened and the ways on
// instead of the wizard. Something the settings have to tell once about the library is shown in
// a snack bar when the library opens.
class RootGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
public:
    enum Screen { Loading, Setup, SignInGate, LibraryTrouble };
    Q_ENUM(Screen)

    explicit RootGateModel(QObject* parent = nullptr);
    ~RootGateModel() override;
    Screen screen() const { return m_screen; }
    // The choice for a settings state: loaded?, library folder set?, a kept folder in trouble?
    static Screen screenFor(bool settingsLoaded, bool hasLibraryFolder, bool libraryInTrouble = false);
signals:
    void screenChanged();

private:
    void update();
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    Screen m_screen = Loading;
    QString m_shownNotice;
};

// The sign-in gate: the sign-in screen while no token is held, else the navigation shell. There is
// no guest mode.
class AuthGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
public:
    explicit AuthGateModel(QObject* parent = nullptr);
    ~AuthGateModel() override;
    bool signedIn() const;
signals:
    void signedInChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

// Tells once that the window put out a frame, on the GUI thread: the shell builds what the first
// frame does not show after it. A window's frame signal may come from the render thread, which
// must not run the view's code.
class FirstFrameWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit FirstFrameWatch(QObject* parent = nullptr) : QObject(parent) {}
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    bool shown() const { return m_shown; }
signals:
    void windowChanged();
    void shownChanged();

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_shown = false;
};

} // namespace tarnwick
