// A journal for the catch view tests, reachable from QML as `CatchFixture` (import TarnwickTest):
// a real library folder with a real journal database, the real state container the views' models
// read, fake platform services, and real JPEG files written on request.

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "view_fixture_base.h"
#include "widgets/catch_value.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace tarnwick {

class CatchViewFixture : public ViewFixtureBase {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
public:
    bool started() const { return m_container != nullptr; }

    // A fresh library and container; `preferences` are stored before the settings load (for
    // example {unit_system: "imperial", has_seen_photo_swipe_hint: true}); map tiles are off.
    Q_INVOKABLE void start(const QVariantMap& preferences = {}) {
        stop();
        // No tile requests leave a view test unless it asks for tiles.
        openSession({{QStringLiteral("map_tiles_enabled"), false}}, preferences);
        m_container->read(catchProvider);
        waitForSession();
        emit startedChanged();
    }

    Q_INVOKABLE void stop() {
        if (retireSession()) emit startedChanged();
    }

    // A real JPEG of the size at the path relative to the application folder; gives that path.
    Q_INVOKABLE QString writePhoto(const QString& relative, int width = 64, int height = 48, int seed = 0) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((seed * 47) % 360, 160, 200));
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height / 2, QColor::fromHsv((seed * 47 + 180) % 360, 200, 120));
        painter.end();
        const QString file = m_library->appPath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeExifImage(file, image, {}, 90);
        return relative;
    }
    Q_INVOKABLE QString appFolder() const { return m_library ? m_library->appFolder() : QString(); }

    // Stores a catch through the catch holder; gives the stored record.
    Q_INVOKABLE tarnwick::CatchValue addCatch(const QVariantMap& fields) {
        const CatchValue value = CatchValues().fromMap(fields);
        runTask(m_container->notifier(catchProvider).addCatch(value.record()));
        return value;
    }
    Q_INVOKABLE QVariantList catches() const { return catchValueList(*m_container->read(catchProvider)); }
    Q_INVOKABLE void setUnitSystem(const QString& name) {
        runTask(m_container->notifier(settingsProvider)
                    .setUnitSystem(name == QLatin1String("imperial") ? UnitSystem::imperial : UnitSystem::metric));
    }
    Q_INVOKABLE QVariant preference(const QString& key) const {
        return m_platform ? m_platform->preferences->data().values.value(key) : QVariant();
    }
    Q_INVOKABLE bool hasSeenPhotoSwipeHint() const {
        return m_container && m_container->read(settingsProvider)->hasSeenPhotoSwipeHint;
    }

signals:
    void startedChanged();
};

} // namespace tarnwick

static void registerCatchViewFixture() {
    qmlRegisterSingletonType<tarnwick::CatchViewFixture>(
        "TarnwickTest", 1, 0, "CatchFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::CatchViewFixture(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerCatchViewFixture)

#include "catch_view_fixture.moc"
