/*
 * Ties the window's frame to the provider container and times the start. Three models each own a
 * Watch, whose callback turns a change in the settings or the sign-in state into the model's
 * signal. Without an application container there is no Watch, and they stay at "system", Loading
 * and signed out. RootGateModel also ends the cold-start timing and shows library notices, while
 * FirstFrameWatch depends only on its window.
 */
#include "app_frame.h"

#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "ui/window_services.h"
#include "utils/log.h"


namespace tarnwick {

namespace {
// Long enough to read a sentence about the library.
constexpr int kNoticeMs = 10000;
} // namespace

// The static lives inside the function, so it is built at the first call and does not depend on
// the order in which other globals are built.
std::optional<QElapsedTimer>& coldStartStopwatch() {
    static std::optional<QElapsedTimer> stopwatch;
    return stopwatch;
}

void startColdStartStopwatch() {
    auto& stopwatch = coldStartStopwatch();
    stopwatch.emplace();
    stopwatch->start();
}

bool reportColdStart() {
    auto& stopwatch = coldStartStopwatch();
    // A missing stopwatch and one never started end the same way. The stopwatch is empty after
    // every call, so update() can call this at each settings change.
    if (!stopwatch || !stopwatch->isValid()) {
        stopwatch.reset();
        return false;
    }
    const qint64 elapsed = stopwatch->elapsed();
    stopwatch.reset();
    Log::info(QStringLiteral("ColdStart"),
              QStringLiteral("First useful frame reached in ") + QString::number(elapsed) + QStringLiteral("ms"));
    return true;
}

// ---- TarnwickAppModel

struct TarnwickAppModel::Watch {
    WatchedValue<QString> mode;
    Watch(ProviderContainer& container, TarnwickAppModel* owner)
        : mode(container, settingsProvider.select([](const SettingsStatePtr& s) { return valueName(s->themeMode); }),
               [owner] { emit owner->themeModeChanged(); }) {}
};

TarnwickAppModel::TarnwickAppModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defined here, where Watch is complete: the unique_ptr could not delete the type that the header
// only declares.
TarnwickAppModel::~TarnwickAppModel() = default;

QString TarnwickAppModel::themeMode() const {
    if (m_watch) return m_watch->mode.value();
    return QStringLiteral("system");
}

// ---- RootGateModel

struct RootGateModel::Watch {
    WatchedValue<SettingsStatePtr> settings;
    ProviderContainer& container;
    Watch(ProviderContainer& c, RootGateModel* owner)
        : settings(c, settingsProvider, [owner] { owner->update(); }), container(c) {}
    bool loaded() const { return settings.value()->isLoaded; }
    bool hasLibrary() const { return settings.value()->libraryRootPath.has_value(); }
    bool inTrouble() const { return settings.value()->libraryTrouble.has_value(); }
};

RootGateModel::RootGateModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) {
        m_watch = std::make_unique<Watch>(*container, this);
        // update() reads the settings through m_watch, so the first choice has to wait until the
        // assignment above is done.
        update();
    }
}

RootGateModel::~RootGateModel() = default;

RootGateModel::Screen RootGateModel::screenFor(bool settingsLoaded, bool hasLibraryFolder, bool libraryInTrouble) {
    // The order matters: a set folder wins over trouble. Loaded settings with a folder and trouble
    // give SignInGate; with trouble and no folder they give LibraryTrouble.
    if (!settingsLoaded) return Loading;
    if (hasLibraryFolder) return SignInGate;
    return libraryInTrouble ? LibraryTrouble : Setup;
}

void RootGateModel::update() {
    const Screen next = screenFor(m_watch->loaded(), m_watch->hasLibrary(), m_watch->inTrouble());
    if (next == SignInGate) {
        // The notice stays in the settings until the queued clear below has run; the remembered
        // text keeps an update() in between from showing it twice.
        if (const std::optional<QString> notice = m_watch->settings.value()->libraryNotice; notice && *notice != m_shownNotice) {
            m_shownNotice = *notice;
            // Told once: cleared as it is shown, after this notification has gone round.
            windowServices().showSnackBar(*notice, kNoticeMs);
            ProviderContainer* container = &m_watch->container;
            // With this gate as the context object, the queued call is dropped if the gate is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [container] { container->notifier(settingsProvider).clearLibraryNotice(); }, Qt::QueuedConnection);
        }
    }
    // The first choice made with loaded settings is the first useful frame.
    if (next != Loading) reportColdStart();
    // Comes after the notice and the timing, because a notice can arrive while the sign-in gate is
    // already the chosen screen.
    if (next == m_screen) return;
    m_screen = next;
    emit screenChanged();
}

// ---- AuthGateModel

struct AuthGateModel::Watch {
    WatchedValue<bool> signedIn;
    // A null sign-in state counts as signed out.
    Watch(ProviderContainer& container, AuthGateModel* owner)
        : signedIn(container, authProvider.select([](const AuthStatePtr& s) { return s && s->token.has_value(); }),
                   [owner] { emit owner->signedInChanged(); }) {}
};

AuthGateModel::AuthGateModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

AuthGateModel::~AuthGateModel() = default;

bool AuthGateModel::signedIn() const { return m_watch && m_watch->signedIn.value(); }

// ---- FirstFrameWatch

void FirstFrameWatch::setWindow(QQuickWindow* window) {
    if (window == m_window) return;
    // Without this, a frame of the previous window could still set the shown flag.
    QObject::disconnect(m_connection);
    m_window = window;
    // Once a frame was seen, a new window is not connected: the flag never goes back to false.
    if (m_window && !m_shown) {
        m_connection = connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
            // Further frames may already be queued when the first is handled, so the flag is
            // tested again and the signal goes out once.
            if (m_shown) return;
            QObject::disconnect(m_connection);
            m_shown = true;
            emit shownChanged();
        }, Qt::QueuedConnection);
    }
    emit windowChanged();
}

} // namespace tarnwick
