// A library for the map screen and picker tests, reachable from QML as `MapFixture` (import
// TarnwickTest): a real library folder with real journal and venue databases, the real state
// container the screens read, fake platform services. Map tiles are off unless asked for.

#include "core/http/service_config.h"
#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/tile_routes.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/providers/venue_sharing_provider.h"
#include "view_fixture_base.h"
#include "widgets/catch_value.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace tarnwick {

class MapViewFixture : public ViewFixtureBase {
    Q_OBJECT
public:
    Q_INVOKABLE void start(const QVariantMap& preferences = {}) {
        stop();
        openSession({{QStringLiteral("map_tiles_enabled"), false}}, preferences);
        m_container->read(catchProvider);
        m_container->read(venueListProvider);
        waitForSession();
    }

    Q_INVOKABLE void stop() { retireSession(); }

    // The tile server outlives every session's container.
    ~MapViewFixture() override { teardown(); }

    // A library venue: {name, type ("lake", ...), latitude, longitude, region, hidden, species,
    // boundary: [[lat, lng], ...]}.
    Q_INVOKABLE void addVenue(const QVariantMap& f) {
        std::optional<QList<GeoPoint>> boundary;
        if (f.contains(QStringLiteral("boundary"))) {
            QList<GeoPoint> points;
            for (const QVariant& p : f.value(QStringLiteral("boundary")).toList())
                points.append({p.toList().value(0).toDouble(), p.toList().value(1).toDouble()});
            boundary = points;
        }
        Venue v = testing::makeVenue(f.value(QStringLiteral("id"), f.value(QStringLiteral("name"))).toString(),
                                     f.value(QStringLiteral("name")).toString(),
                                     f.value(QStringLiteral("latitude")).toDouble(),
                                     f.value(QStringLiteral("longitude")).toDouble(), boundary);
        v.type = venueTypeByName(f.value(QStringLiteral("type"), QStringLiteral("lake")).toString()).value_or(VenueType::lake);
        v.region = f.value(QStringLiteral("region")).toString();
        v.hidden = f.value(QStringLiteral("hidden")).toBool();
        v.fishSpecies = f.value(QStringLiteral("species")).toStringList();
        runTask(m_container->notifier(venueListProvider).upsertVenue(v));
    }

    // Tiles from a local stand-in of the web service (screenshots); call before start().
    Q_INVOKABLE void serveTiles() {
        if (!m_tiles) {
            m_tiles = std::make_unique<StandInServer>();
            m_tiles->addRouteHandler(testing::tileRoute());
            m_tiles->listen();
        }
        ServiceConfig::setServiceOrigin(m_tiles->origin());
    }

    Q_INVOKABLE tarnwick::CatchValue addCatch(const QVariantMap& fields) {
        const CatchValue value = CatchValues().fromMap(fields);
        runTask(m_container->notifier(catchProvider).addCatch(value.record()));
        return value;
    }
    Q_INVOKABLE void deleteCatch(const QString& id) { runTask(m_container->notifier(catchProvider).removeCatch(id)); }
    Q_INVOKABLE int viewportVenueCount() const {
        const VenueList v = m_container->read(venuesInViewportProvider);
        return v ? int(v->size()) : 0;
    }
    Q_INVOKABLE int viewportCalls() { return m_container->notifier(venuesInViewportProvider).callCounter(); }

private:
    std::unique_ptr<StandInServer> m_tiles;
};

} // namespace tarnwick

static void registerMapViewFixture() {
    qmlRegisterSingletonType<tarnwick::MapViewFixture>(
        "TarnwickTest", 1, 0, "MapFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::MapViewFixture(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerMapViewFixture)

#include "map_view_fixture.moc"
