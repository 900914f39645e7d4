// The venue side of the view tests' journal, reachable from QML as `VenueProfileFixture` (import
// TarnwickTest): library venues and points of interest stored through the real holders of the
// container that CatchFixture started (call CatchFixture.start() first).

#include "core/state/app_container.h"
#include "providers/poi_provider.h"
#include "support/run_task.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/widgets/venue_value.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QVariantMap>

namespace tarnwick {

class VenueProfileFixture : public QObject {
    Q_OBJECT
public:
    // A venue from {id, name, type ("lake", "river", ...), region, latitude, longitude,
    // description, fishSpecies, boundary: [[lat, lng], ...], hidden, shared, downloaded}, stored
    // in the library; gives the listed record as the venue page takes it.
    Q_INVOKABLE QVariant addVenue(const QVariantMap& fields) {
        Venue v;
        v.id = fields.value(QStringLiteral("id"), v.id).toString();
        v.name = fields.value(QStringLiteral("name")).toString();
        v.type = venueTypeByName(fields.value(QStringLiteral("type"), QStringLiteral("lake")).toString())
                     .value_or(VenueType::lake);
        v.region = fields.value(QStringLiteral("region")).toString();
        v.country = QStringLiteral("IE");
        v.latitude = fields.value(QStringLiteral("latitude")).toDouble();
        v.longitude = fields.value(QStringLiteral("longitude")).toDouble();
        v.description = fields.value(QStringLiteral("description")).toString();
        v.fishSpecies = fields.value(QStringLiteral("fishSpecies")).toStringList();
        if (fields.contains(QStringLiteral("boundary"))) {
            QList<GeoPoint> points;
            for (const QVariant& pair : fields.value(QStringLiteral("boundary")).toList()) {
                const QVariantList p = pair.toList();
                points.append(GeoPoint{p.value(0).toDouble(), p.value(1).toDouble()});
            }
            v.boundaryPoints = points;
        }
        v.hidden = fields.value(QStringLiteral("hidden")).toBool();
        if (fields.value(QStringLiteral("shared")).toBool()) v.visibility = VenueVisibility::shared;
        v.isDownloaded = fields.value(QStringLiteral("downloaded")).toBool();
        auto& container = requireAppContainer();
        runTask(container.notifier(venueListProvider).upsertVenue(v));
        for (const VenuePtr& listed : *container.read(venueListProvider))
            if (listed->name == v.name) return QVariant::fromValue(VenueValue(listed));
        return {};
    }

    // A point of interest of the venue name from {type, label, tags, latitude, longitude}; gives its id.
    Q_INVOKABLE QString addPoi(const QString& venueName, const QVariantMap& fields) {
        auto point = std::make_shared<Poi>();
        point->venueName = venueName;
        point->type = fields.value(QStringLiteral("type")).toString();
        if (fields.contains(QStringLiteral("label"))) point->label = fields.value(QStringLiteral("label")).toString();
        point->tags = fields.value(QStringLiteral("tags")).toStringList();
        point->latitude = fields.value(QStringLiteral("latitude")).toDouble();
        point->longitude = fields.value(QStringLiteral("longitude")).toDouble();
        point->createdAt = DateTime::now();
        auto& holder = requireAppContainer().notifier(venuePoiProvider(venueName));
        runTask(holder.loadPois());
        runTask(holder.addPoi(point));
        return point->id;
    }

    // Deletes a point through its holder, as the details sheet's "Delete Pin" does.
    Q_INVOKABLE void removePoi(const QString& venueName, const QString& id) {
        runTask(requireAppContainer().notifier(venuePoiProvider(venueName)).removePoi(id));
    }

    Q_INVOKABLE int poiCount(const QString& venueName) const {
        return int(requireAppContainer().read(venuePoiProvider(venueName))->size());
    }
    Q_INVOKABLE bool isListed(const QString& name) const {
        for (const VenuePtr& listed : *requireAppContainer().read(venueListProvider))
            if (listed->name == name) return true;
        return false;
    }
    Q_INVOKABLE bool isListedHidden(const QString& name) const {
        for (const VenuePtr& listed : *requireAppContainer().read(venueListProvider))
            if (listed->name == name) return listed->hidden;
        return false;
    }
};

} // namespace tarnwick

static void registerVenueProfileFixture() {
    qmlRegisterSingletonType<tarnwick::VenueProfileFixture>(
        "TarnwickTest", 1, 0, "VenueProfileFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::VenueProfileFixture(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerVenueProfileFixture)

#include "venue_profile_fixture.moc"
