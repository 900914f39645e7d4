/*
 * Turns venue records and packages into maps for QML, and keeps a list model of venues in step
 * with a shared list. A new list is compared with the rows shown, then applied as small removals,
 * moves and insertions, or as a full reset when that would take too many steps. Rows are matched
 * by record pointer, so a new record of the same venue counts as a different row.
 */
#include "venues/screens/venue_values.h"

#include "constants/poi_types.h"

#include <QHash>

namespace tarnwick {

QVariantMap venueMap(const Venue& v) {
    QVariantList boundary;
    if (v.boundaryPoints) {
        for (const GeoPoint& p : *v.boundaryPoints)
            boundary.append(QVariantMap{{QStringLiteral("latitude"), p.latitude}, {QStringLiteral("longitude"), p.longitude}});
    }
    const QString label = VenueTypeExtension::label(v.type);
    // The subtitle joins type label and region, and hasBoundary needs at least three points: two
    // points still appear in "boundary" but leave the flag false.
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
        // A point without its own label shows the label of its type.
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
    // A null list counts as an empty one. It is stored even when the rows turn out equal, so
    // passing the same list again returns at once.
    const QList<VenuePtr> next = venues ? *venues : QList<VenuePtr>();
    m_venues = std::move(venues);
    if (next == m_rows) return;
    if (!applyDifference(next)) {
        beginResetModel();
        m_rows = next;
        endResetModel();
    }
    if (count() != before) emit countChanged();
}

// Returns false when it gives up, possibly with some steps already applied; each of those was
// announced in full, so the caller's reset can start from any state. Example: rows A B C D and
// next A D E C remove B, move D up to row 1 and insert E at row 2, three steps in all.
bool VenueListModel::applyDifference(const QList<VenuePtr>& next) {
    // Past this many steps a reset is cheaper (each step finds its row by a walk) and the view
    // starts over anyway.
    constexpr int kMaxSteps = 64;
    QHash<const Venue*, int> wanted;
    for (const VenuePtr& v : next) ++wanted[v.get()];
    // The rows of venues no longer listed (or listed fewer times), as runs of neighbouring rows.
    QHash<const Venue*, int> present;
    QList<std::pair<int, int>> leaving; // first row, last row
    for (int row = 0; row < m_rows.size(); ++row) {
        const Venue* v = m_rows.at(row).get();
        if (++present[v] <= wanted.value(v)) continue;
        // The row is leaving, so it is taken back out of the count; after the loop present holds
        // just the rows that stay.
        --present[v];
        if (!leaving.isEmpty() && leaving.last().second == row - 1) {
            leaving.last().second = row;
        } else {
            leaving.append({row, row});
        }
    }
    if (leaving.size() > kMaxSteps) return false;
    int steps = int(leaving.size());
    // Runs go from the bottom up, so the row numbers of the runs still to be removed stay valid.
    for (qsizetype i = leaving.size() - 1; i >= 0; --i) {
        const auto [first, last] = leaving.at(i);
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    // Then row by row: a venue further down moves up, new ones come in as one run.
    for (int row = 0; row < next.size(); ++row) {
        if (row < m_rows.size() && m_rows.at(row) == next.at(row)) continue;
        if (++steps > kMaxSteps) return false;
        // Rows above this one already match next, so the search starts below it.
        const qsizetype from = m_rows.indexOf(next.at(row), row + 1);
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, row);
            m_rows.move(from, row);
            endMoveRows();
            continue;
        }
        // The run stops at a venue that still has a row, since that one may only need moving;
        // inserting it here could show it twice.
        int last = row;
        while (last + 1 < next.size() && present.value(next.at(last + 1).get()) == 0) ++last;
        beginInsertRows({}, row, last);
        for (int r = row; r <= last; ++r) {
            m_rows.insert(r, next.at(r));
            ++present[next.at(r).get()];
        }
        endInsertRows();
        row = last;
    }
    return true;
}

VenuePtr VenueListModel::at(int row) const {
    if (row < 0 || row >= m_rows.size()) return nullptr;
    return m_rows.at(row);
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
