#pragma once
// Venues and venue packages as the venue views read them: plain maps of the record's fields plus
// the type's label, icon and colour, and a list model over a published venue list.

#include "venues/models/venue_package.h"
#include "venues/providers/venue_list_provider.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

// id, name, type, typeLabel, typeIcon, typeColor, isArea, region, subtitle ("Lake · Clare"),
// latitude, longitude, description, fishSpecies, boundary ([{latitude, longitude}]), hasBoundary
// (more than 2 points), publishedBy ("" when none), hidden, isDownloaded.
QVariantMap venueMap(const Venue& venue);
// The venue's map plus "pois": [{type, label (the type's label when none), icon, color, latitude, longitude}].
QVariantMap packageMap(const VenuePackage& package);

// One row per venue; the role "venue" is venueMap. A new list is applied as the rows that left,
// moved and came, so the view keeps its place and the cards of the rows that stayed.
class VenueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles { VenueRole = Qt::UserRole + 1, NameRole };
    explicit VenueListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setVenues(VenueList venues);
    const VenueList& venues() const { return m_venues; }
    int count() const { return int(m_rows.size()); }
    VenuePtr at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // False when the change is too large to apply step by step (the model is then reset).
    bool applyDifference(const QList<VenuePtr>& next);

    VenueList m_venues;
    QList<VenuePtr> m_rows; // what the view has been told
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::VenuePackage)
