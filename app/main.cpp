// App's entry point and application frame: starts the cold-start stopwatch, prepares the country
// table and the stored session, then shows the frame (Main.qml) inside the root container of
// application state, which lives as long as the window.

#include "app_entry.h"

#include "constants/country_config.h"
#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "platform/platform.h"
#include "platform/plugin_registry.h"
#include "screens/app_frame.h"
#include "services/auth_service.h"
#include "services/library_runs.h"
#include "ui/window_services.h"
#include "utils/log.h"


#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <qcoro/qcoroqml.h>

#include <memory>

namespace tarnwick {
namespace {

const QString kTag = QStringLiteral("Main");

// Owns, for the window's lifetime, the root container and the view tree built in it; takes the
// view tree down before the container its view-models watch.
class Frame : public QObject {
public:
    explicit Frame(QQuickWindow* window) : QObject(window), window(window) {
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Views built in the background (the tabs not shown at start) are made between frames.
        engine->setIncubationController(window->incubationController());
        component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Tarnwick/Main.qml")), this);
    }
    ~Frame() override {
        delete root.data();
        delete component;
        delete engine;
        setAppContainer(nullptr);
        container.reset();
    }

    QPointer<QQuickWindow> window;
    QQmlEngine* engine = nullptr;
    QQmlComponent* component = nullptr;
    QPointer<QObject> root;
    std::unique_ptr<ProviderContainer> container;
};

// The steps after the stopwatch, each finished before the next. A country table that cannot be
// read leaves the built-in countries; a session that cannot be restored leaves the angler signed
// out; both are logged and start-up goes on.
QCoro::Task<void> runApp(QPointer<Frame> frame) {
    try {
        co_await CountryConfigRegistry::instance().load();
    } catch (...) {
        Log::error(kTag, QStringLiteral("Could not load the country table; using the built-in countries"),
                   std::current_exception());
    }
    try {
        co_await AuthService::_instance().init();
    } catch (...) {
        Log::error(kTag, QStringLiteral("Could not restore the stored session; starting signed out"),
                   std::current_exception());
    }
    if (!frame || !frame->window) co_return;

    frame->container = std::make_unique<ProviderContainer>();
    setAppContainer(frame->container.get());
    // An action of the angler that waits for a run's step says why nothing happens yet.
    LibraryTurn::setWaitNotice([] {
        SnackBarRequest notice;
        notice.text = LibraryTurn::waitText();
        windowServices().showSnackBar(std::move(notice));
    });
    // Placed in the window before its bindings run, so the views are built for the window's size
    // once instead of for no size first.
    QObject* root = frame->component->beginCreate(frame->engine->rootContext());
    if (!root) {
        Log::error(kTag, QStringLiteral("Could not build the application frame: ") + frame->component->errorString());
        co_return;
    }
    frame->root = root;
    root->setParent(frame);
    if (auto* item = qobject_cast<QQuickItem*>(root)) item->setParentItem(frame->window->contentItem());
    frame->component->completeCreate();
}

} // namespace
} // namespace tarnwick

extern "C" int tarnwick_app_main(QQuickWindow* window, tarnwick::platform::PluginRegistry* registry) {
    using namespace tarnwick;
    startColdStartStopwatch();

    if (registry) platform::setServices(registry->services());
    platform::installDefaults();
    // The views are drawn with the Material style unless the environment asks for another.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoro::Qml::registerTypes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!window) return 1;
    window->setTitle(QStringLiteral("Tarnwick"));

    auto* frame = new Frame(window);
    // The frame's QML is compiled now, so a broken build fails start-up at once.
    if (frame->component->isError()) {
        qWarning().noquote() << frame->component->errorString();
        delete frame;
        return 1;
    }
    spawn(runApp(QPointer<Frame>(frame)), QStringLiteral("Main"));
    return 0;
}
