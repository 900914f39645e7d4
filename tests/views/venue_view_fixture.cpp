// A venue library and catalogue for the venue view tests, reachable from QML as `VenueFixture`
// (import TarnwickTest): a real library folder with real journal and venue databases, the real
// state container the views' models read, fake platform services, and the stand-in web service
// with its catalogue on 127.0.0.1.

#include "core/http/service_config.h"
#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/venue_catalogue_routes.h"
#include "support/temp_library.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/screens/venue_values.h"
#include "venues/screens/venues_screen_model.h"
#include "venues/services/venue_api_service.h"
#include "view_fixture_base.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlEngine>

#include <memory>
#include <vector>

namespace tarnwick {

// Gives QML tests one object that sets up a session, seeds it and reports what it holds. A start
// retires the session before it, brings up a server with a fresh catalogue, points the service
// origin at it and only then opens a new container. Venues and catches go in through the
// container's notifiers, while catalogue packages are fetched through the API service. The
// catalogue is shared with the server's route handler. Seeding, scripting and request queries
// dereference the container or server unchecked, so they need a started session.
class VenueViewFixture : public ViewFixtureBase {
    Q_OBJECT
public:
    // Reading the two providers sets them going, and the second wait holds until the venue list
    // reports loaded. The wait gives up after 10 s without an error, so a test that depends on the
    // list can check venueListLoaded().
    Q_INVOKABLE void start(const QVariantMap& preferences = {}) {
        startCold(preferences);
        m_container->read(catchProvider);
        m_container->read(venueListProvider);
        waitForSession([this] { return m_container->read(venueListLoadedProvider); });
    }
    // The same as a fresh run finds it: nothing has read the venue list yet.
    Q_INVOKABLE void startCold(const QVariantMap& preferences = {}) {
        // Moves the old container and server into the retired list first; assigning over them
        // would destroy a container that earlier views may still subscribe to.
        stop();
        m_server = std::make_unique<StandInServer>();
        m_server->listen();
        m_catalogue = std::make_shared<testing::VenueCatalogue>(testing::standInCatalogueVenues());
        m_server->addRouteHandler(testing::venueCatalogueRoutes(m_catalogue));
        // Comes after listen(), which settles the port, and before openSession(), so nothing in
        // the new container can pick up the previous session's origin.
        ServiceConfig::setServiceOrigin(m_server->origin());
        openSession({}, preferences);
        waitForSession();
    }
    // False before the first start and after stop(), when there is no container.
    Q_INVOKABLE bool venueListLoaded() const { return m_container && m_container->read(venueListLoadedProvider); }

    Q_INVOKABLE void stop() { retireSession(); }

    // A library venue: {id, name, type, region, latitude, longitude, fishSpecies, hidden, ranking,
    // isDownloaded, version}.
    Q_INVOKABLE void addVenue(const QVariantMap& f) {
        Venue v;
        // The name stands in only when the id key is absent; an id given as an empty string stays
        // empty.
        v.id = f.value(QStringLiteral("id"), f.value(QStringLiteral("name"))).toString();
        v.name = f.value(QStringLiteral("name")).toString();
        // An unknown type name ends up as lake, just like a missing one.
        v.type = venueTypeByName(f.value(QStringLiteral("type"), QStringLiteral("lake")).toString()).value_or(VenueType::lake);
        v.region = f.value(QStringLiteral("region")).toString();
        v.country = QStringLiteral("IE");
        v.latitude = f.value(QStringLiteral("latitude"), 53.0).toDouble();
        v.longitude = f.value(QStringLiteral("longitude"), -7.0).toDouble();
        v.fishSpecies = f.value(QStringLiteral("fishSpecies")).toStringList();
        v.hidden = f.value(QStringLiteral("hidden"), false).toBool();
        v.ranking = f.value(QStringLiteral("ranking"), 0).toInt();
        v.isDownloaded = f.value(QStringLiteral("isDownloaded"), false).toBool();
        // Without the key the field keeps its default, which is not the same as passing version 0.
        if (f.contains(QStringLiteral("version"))) v.publishedVersion = f.value(QStringLiteral("version")).toLongLong();
        if (v.isDownloaded) v.visibility = VenueVisibility::shared;
        runTask(m_container->notifier(venueListProvider).upsertVenue(v));
    }
    // A catalogue venue stored as the catalogue page's download stores it.
    Q_INVOKABLE void download(const QString& id) {
        runTask(storeCataloguePackage(*m_container, runTask(VenueApiService::_instance().getVenue(id))));
    }
    Q_INVOKABLE void addCatch(const QString& id, double latitude, double longitude) {
        auto c = std::make_shared<Catch>();
        c->id = id;
        c->title = id;
        c->latitude = latitude;
        c->longitude = longitude;
        // A fixed local date keeps the results independent of the day the tests run.
        c->date = DateTime::local(2024, 6, 1, 9);
        runTask(m_container->notifier(catchProvider).addCatch(c));
    }
    Q_INVOKABLE QStringList libraryNames() const {
        QStringList names;
        for (const VenuePtr& v : *m_container->read(venueListProvider)) names << v->name;
        return names;
    }
    Q_INVOKABLE int poiCount(const QString& venueName) const {
        // Keyed by the venue's name, not its id.
        return int(m_container->read(venuePoiProvider(venueName))->size());
    }
    // The catalogue's package of an id, as the catalogue list hands it to the venue page.
    Q_INVOKABLE QVariant package(const QString& id) const {
        return QVariant::fromValue(runTask(VenueApiService::_instance().getVenue(id)));
    }
    // The catalogue replaced by `count` lakes of the home country.
    Q_INVOKABLE void fillCatalogue(int count) {
        QList<testing::CatalogueJson> venues;
        for (int i = 0; i < count; ++i) {
            testing::CatalogueJson v = testing::CatalogueJson::object();
            // Pads to two digits: 7 gives lake-07, but 100 gives lake-100, which as text sorts
            // before lake-11.
            v["id"] = QStringLiteral("lake-%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            v["name"] = QStringLiteral("Lake %1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            v["type"] = "lake";
            v["countryCode"] = "IE";
            v["latitude"] = 53.0 + i * 0.01;
            v["longitude"] = -7.0;
            venues.append(v);
        }
        // Replaces the contents, not the pointer, because the route handler holds the same
        // catalogue object. A count of 0 leaves it empty.
        m_catalogue->venues() = venues;
    }
    Q_INVOKABLE void script(const QString& method, const QString& path, int status, const QString& body, int delayMs = 0) {
        m_server->script(method.toLatin1(), path,
                         StandInReply::json(status, body.toUtf8()).withDelay(std::chrono::milliseconds(delayMs)));
    }
    Q_INVOKABLE void clearScripts() { m_server->clearScripts(); }
    Q_INVOKABLE int requestCount(const QString& path) const { return m_server->requestCount(path); }
    Q_INVOKABLE QString lastQuery(const QString& path) const {
        QString query;
        for (const auto& r : m_server->requests()) {
            // No early exit, so the latest matching request wins; with no match the result is a
            // null string.
            if (r.path == path) query = r.query;
        }
        return query;
    }
    Q_INVOKABLE QVariant preference(const QString& key) const {
        return m_platform ? m_platform->preferences->data().values.value(key) : QVariant();
    }

private:
    std::shared_ptr<testing::VenueCatalogue> m_catalogue;
};

} // namespace tarnwick

static void registerVenueViewFixture() {
    // The engine creates the singleton on first use and owns it, so its tests share one fixture
    // and the kept sessions end with the engine.
    qmlRegisterSingletonType<tarnwick::VenueViewFixture>(
        "TarnwickTest", 1, 0, "VenueFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::VenueViewFixture(); });
}
// Runs as the application object is constructed, before a test's QML can import the module.
Q_COREAPP_STARTUP_FUNCTION(registerVenueViewFixture)

#include "venue_view_fixture.moc"
