#include "venues/screens/venue_values.h"

#include "constants/poi_types.h"

namespace tarnwick {

QVariantMap venueMap(const Venue& v) {
    QVariantList boundary;
    if (v.boundaryPoints) {
        for (const GeoPoint& p : *v.boundaryPoints)
            boundary.append(QVariantMap{{QStringLiteral("latitude"), p.latitude}, {QStringLiteral("longitude"), p.longitude}});
    }
    const QString label = VenueTypeExtension::label(v.type);
    return {
        {QStringLiteral("id"), v.id},
        {QStringLiteral("name"), v.name},
        {QStringLiteral("type"), valueName(v.type)},
        {QStringLiteral("typeLabel"), label},
        {QStringLiteral("typeIcon"), VenueTypeExtension::icon(v.type)},
        {QStringLiteral("typeColor"), VenueTypeExtension::color(v.type)},
        {QStringLiteral("isArea"), v.isAreaType()},
        {QStringLiteral("region"), v.region},
        {QStringLiteral("subtitle"), label + QStringLiteral(" \u00b7 ") + v.region},
        {QStringLiteral("latitude"), v.latitude},
        {QStringLiteral("longitude"), v.longitude},
        {QStringLiteral("description"), v.description},
        {QStringLiteral("fishSpecies"), v.fishSpecies},
        {QStringLiteral("boundary"), boundary},
        {QStringLiteral("hasBoundary"), boundary.size() > 2},
        {QStringLiteral("publishedBy"), v.publishedBy.value_or(QString())},
        {QStringLiteral("hidden"), v.hidden},
        {QStringLiteral("isDownloaded"), v.isDownloaded},
    };
}

QVariantMap packageMap(const VenuePackage& package) {
    QVariantMap map = venueMap(package.venue);
    QVariantList pois;
    for (const PoiData& p : package.pois) {
        const PoiTypeInfo info = getPoiTypeInfo(p.type);
        pois.append(QVariantMap{{QStringLiteral("type"), p.type},
                                {QStringLiteral("label"), p.label.value_or(info.label)},
                                {QStringLiteral("icon"), info.icon},
                                {QStringLiteral("color"), info.color},
                                {QStringLiteral("latitude"), p.latitude},
                                {QStringLiteral("longitude"), p.longitude}});
    }
    map.insert(QStringLiteral("pois"), pois);
    return map;
}

void VenueListModel::setVenues(VenueList venues) {
    if (venues.get() == m_venues.get()) return;
    const int before = count();
    beginResetModel();
    m_venues = std::move(venues);
    endResetModel();
    if (count() != before) emit countChanged();
}

VenuePtr VenueListModel::at(int row) const {
    if (!m_venues || row < 0 || row >= m_venues->size()) return nullptr;
    return m_venues->at(row);
}

int VenueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant VenueListModel::data(const QModelIndex& index, int role) const {
    const VenuePtr v = at(index.row());
    if (!v) return {};
    if (role == VenueRole) return venueMap(*v);
    if (role == NameRole) return v->name;
    return {};
}

QHash<int, QByteArray> VenueListModel::roleNames() const { return {{VenueRole, "venue"}, {NameRole, "name"}}; }

} // namespace tarnwick
