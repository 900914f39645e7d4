// A journal for the view tests of the trip page: a real library folder with a real journal
// database, a root container of its own, records put in through the real holders, a stand-in of
// the web service for the weather, and failures of the next journal step on request. QML reaches
// it as the singleton TripPageFixture of "TarnwickTest".

#include "core/http/service_config.h"
#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "domain/trip_with_catches.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/settings_provider.h"
#include "providers/trip_list_provider.h"
#include "screens/trip_detail_page_model.h"
#include "services/database_service.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/venue_catalogue_routes.h"
#include "support/standin/weather_routes.h"
#include "support/temp_library.h"
#include "utils/date_utils.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/services/venue_storage_service.h"
#include "widgets/weather_input.h"

#include <QCoreApplication>
#include <QDate>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

using namespace tarnwick;

namespace {

DateTime dayOf(const QString& isoDate, int hour = 0) {
    const QDate d = QDate::fromString(isoDate, Qt::ISODate);
    return DateTime::local(d.year(), d.month(), d.day(), hour);
}

std::optional<double> numberOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

std::optional<QString> textOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

} // namespace

class TripPageFixture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A fresh, empty journal in a new library folder, served by a container of its own.
    Q_INVOKABLE void setUp() {
        tearDown();
        m_library = std::make_unique<TempLibrary>();
        runTask(DatabaseService::instance().configure(m_library->root()));
        runTask(VenueStorageService::instance().configure(m_library->root()));
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
        m_server = std::make_unique<StandInServer>();
        m_server->listen();
        m_server->addRouteHandler(testing::weatherRoute());
        // The stand-in's catalogue of Irish and British waters answers the nearby search.
        m_server->addRouteHandler(testing::venueCatalogueRoutes(
            std::make_shared<testing::VenueCatalogue>(testing::standInCatalogueVenues())));
        ServiceConfig::setServiceOrigin(m_server->origin());
    }

    Q_INVOKABLE void tearDown() {
        setJournalStepHookForTesting({});
        setAppContainer(nullptr);
        m_container.reset();
        m_server.reset();
        m_library.reset();
    }

    // {id, date "YYYY-MM-DD", latitude, longitude, venueName, and any of the nine weather values}
    Q_INVOKABLE QString addTrip(const QVariantMap& fields) {
        auto trip = std::make_shared<FishingTrip>();
        trip->id = fields.value("id").toString();
        trip->date = dayOf(fields.value("date").toString());
        trip->latitude = fields.value("latitude", 53.3).toDouble();
        trip->longitude = fields.value("longitude", -6.2).toDouble();
        trip->venueName = textOf(fields, "venueName");
        trip->temperatureHighCelsius = numberOf(fields, "temperatureHighCelsius");
        trip->temperatureLowCelsius = numberOf(fields, "temperatureLowCelsius");
        if (const auto code = numberOf(fields, "weatherCode")) trip->weatherCode = int(*code);
        trip->conditions = textOf(fields, "conditions");
        trip->windSpeedKmh = numberOf(fields, "windSpeedKmh");
        trip->windDirectionDegrees = numberOf(fields, "windDirectionDegrees");
        trip->pressureHpa = numberOf(fields, "pressureHpa");
        trip->humidityPercent = numberOf(fields, "humidityPercent");
        trip->precipitationMm = numberOf(fields, "precipitationMm");
        runTask(m_container->notifier(fishingTripProvider).addTrip(trip));
        return trip->id;
    }

    // {id, title, date "YYYY-MM-DD", hour, species, weightGrams, lengthMm, method, bait, rig, latitude, longitude}
    Q_INVOKABLE QString addCatch(const QVariantMap& fields) {
        auto record = std::make_shared<Catch>();
        record->id = fields.value("id").toString();
        record->title = fields.value("title", record->id).toString();
        record->date = dayOf(fields.value("date").toString(), fields.value("hour", 10).toInt());
        record->species = textOf(fields, "species");
        record->weightGrams = numberOf(fields, "weightGrams");
        record->lengthMm = numberOf(fields, "lengthMm");
        record->method = textOf(fields, "method");
        record->bait = textOf(fields, "bait");
        record->rig = textOf(fields, "rig");
        record->latitude = fields.value("latitude", 53.3).toDouble();
        record->longitude = fields.value("longitude", -6.2).toDouble();
        record->imagePaths = {QStringLiteral("photos/2024/05/") + record->id + QStringLiteral(".jpg")};
        runTask(m_container->notifier(catchProvider).addCatch(record));
        return record->id;
    }

    // A library venue: {name, type, latitude, longitude, region, boundary: [[lat, lng], ...]}.
    Q_INVOKABLE void addVenue(const QVariantMap& fields) {
        Venue venue;
        venue.name = fields.value("name").toString();
        venue.type = venueTypeByName(fields.value("type", "lake").toString()).value_or(VenueType::lake);
        venue.latitude = fields.value("latitude", 53.3).toDouble();
        venue.longitude = fields.value("longitude", -6.2).toDouble();
        venue.region = fields.value("region").toString();
        venue.country = QStringLiteral("IE");
        if (fields.contains("boundary")) {
            QList<GeoPoint> outline;
            for (const QVariant& point : fields.value("boundary").toList()) {
                const QVariantList pair = point.toList();
                outline.append({pair.value(0).toDouble(), pair.value(1).toDouble()});
            }
            venue.boundaryPoints = outline;
        }
        runTask(m_container->notifier(venueListProvider).upsertVenue(venue));
    }
    Q_INVOKABLE QStringList venueNames() const {
        QStringList names;
        for (const VenuePtr& venue : *m_container->read(venueListProvider)) names << venue->name;
        return names;
    }

    Q_INVOKABLE void setUnitSystem(const QString& name) {
        runTask(m_container->notifier(settingsProvider).setUnitSystem(
            name == QLatin1String("imperial") ? UnitSystem::imperial : UnitSystem::metric));
    }

    // The page's `trip` value for the listed day, and the `trips` value of the whole list.
    Q_INVOKABLE QVariant entry(const QString& isoDate) const {
        const DateTime day = dayOf(isoDate);
        for (const TripWithCatches& e : *m_container->read(tripListProvider)) {
            if (normalizeDate(e.trip()->date) == day) return TripDetailPageModel::entryOf(e);
        }
        return {};
    }
    Q_INVOKABLE QVariant entries() const { return TripDetailPageModel::entriesOf(*m_container->read(tripListProvider)); }

    // What the holders list now.
    Q_INVOKABLE QStringList catchIds() const {
        QStringList ids;
        for (const CatchPtr& c : *m_container->read(catchProvider)) ids << c->id;
        return ids;
    }
    Q_INVOKABLE QStringList tripIds() const {
        QStringList ids;
        for (const FishingTripPtr& t : *m_container->read(fishingTripProvider)) ids << t->id;
        return ids;
    }
    // The listed trip of the day as a map (id, venueName, the weather values); empty when none.
    Q_INVOKABLE QVariantMap tripOn(const QString& isoDate) const {
        const FishingTripPtr trip = m_container->notifier(fishingTripProvider).getTripByDateFromState(dayOf(isoDate));
        if (!trip) return {};
        QVariantMap map{{"id", trip->id}, {"venueName", trip->venueName ? QVariant(*trip->venueName) : QVariant()}};
        if (trip->temperatureHighCelsius) map.insert("temperatureHighCelsius", *trip->temperatureHighCelsius);
        if (trip->temperatureLowCelsius) map.insert("temperatureLowCelsius", *trip->temperatureLowCelsius);
        if (trip->weatherCode) map.insert("weatherCode", *trip->weatherCode);
        if (trip->conditions) map.insert("conditions", *trip->conditions);
        if (trip->windSpeedKmh) map.insert("windSpeedKmh", *trip->windSpeedKmh);
        return map;
    }
    // The same day as the journal database has it.
    Q_INVOKABLE QVariantMap storedTripOn(const QString& isoDate) const {
        const FishingTripPtr trip = runTask(DatabaseService::instance().getTripByDate(dayOf(isoDate)));
        if (!trip) return {};
        // Every stored weather value, exactly as stored.
        QVariantMap map = tripWeatherToVariant(*trip);
        map.insert("id", trip->id);
        map.insert("venueName", trip->venueName ? QVariant(*trip->venueName) : QVariant());
        return map;
    }

    // Removes a catch through its holder, as another view would.
    Q_INVOKABLE void removeCatch(const QString& id) { runTask(m_container->notifier(catchProvider).removeCatch(id)); }

    // The next `count` journal steps (saves, removals) fail with the message.
    Q_INVOKABLE void failJournalSteps(int count, const QString& message) { failJournalStepsAfter(0, count, message); }
    // The same after `pass` steps that still work.
    Q_INVOKABLE void failJournalStepsAfter(int pass, int count, const QString& message) {
        m_passes = pass;
        m_failures = count;
        m_failureText = message;
        setJournalStepHookForTesting([this]() -> QCoro::Task<void> {
            ++m_steps;
            if (m_passes > 0) {
                --m_passes;
                co_return;
            }
            if (m_failures <= 0) co_return;
            --m_failures;
            throw std::runtime_error(m_failureText.toStdString());
        });
    }

    // Journal steps (saves, removals) counted from now on.
    Q_INVOKABLE void countJournalSteps() {
        failJournalStepsAfter(0, 0, {});
        m_steps = 0;
    }
    Q_INVOKABLE int journalSteps() const { return m_steps; }

    // The weather route answers with this status from now on (200: the stand-in's weather).
    Q_INVOKABLE void weatherStatus(int status) {
        if (status == 200) m_server->clearScripts();
        else m_server->script("GET", QStringLiteral("/api/weather"), StandInReply::json(status, "{}"));
    }

private:
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<StandInServer> m_server;
    int m_steps = 0;
    int m_passes = 0;
    int m_failures = 0;
    QString m_failureText;
};

namespace {

void registerTripPageFixture() {
    qmlRegisterSingletonType<TripPageFixture>("TarnwickTest", 1, 0, "TripPageFixture",
                                              [](QQmlEngine*, QJSEngine*) -> QObject* { return new TripPageFixture(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTripPageFixture)

#include "trip_page_fixture.moc"
