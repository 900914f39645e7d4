#pragma once
// The points of interest of each venue, held per venue NAME, with the one program-wide tag
// filter and the per-venue tag list and filtered list the venue page shows.

#include "core/state/provider_container.h"
#include "models/poi.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class DatabaseService;

using PoiList = std::shared_ptr<const QList<PoiPtr>>;

// Empty until its first load (started when it is made) completes; loaded only then. Each change
// goes to the journal database first; a failure there reaches the caller and leaves the list.
class PoiNotifier : public Notifier<PoiList> {
public:
    PoiNotifier(Ref& ref, QString venueName);

    const QString& venueName() const { return m_venueName; }

    QCoro::Task<void> loadPois();
    // Saves the point (an empty id is filled in place), then lists it at the end. The point's own
    // venueName is not compared with the holder's.
    QCoro::Task<void> addPoi(PoiPtr point);
    QCoro::Task<void> removePoi(QString id);

private:
    QString m_venueName;
    DatabaseService& m_database;
};

// One holder per venue name, kept for the run; invalidating the whole family (clearing all
// data) makes each reload from the database when next read.
extern const NotifierProviderFamily<PoiNotifier, QString> venuePoiProvider;
// The tags the venue page filters points by, the same for every venue; empty: no filtering.
extern const StateProvider<QSet<QString>> poiTagFilterProvider;
// The distinct tags of the venue's points, sorted by UTF-16 code unit.
extern const ProviderFamily<QStringList, QString> venuePoiTagsProvider;
// The venue's list itself while the tag filter is empty, else its points with a tag in the filter.
extern const ProviderFamily<PoiList, QString> filteredVenuePoiProvider;

// Whether a point of any venue carries the tag, asked of the journal store: the holders list only
// the venues someone looked at.
QCoro::Task<bool> isPoiTagCarried(QString tag);

QStringList collectPoiTags(const QList<PoiPtr>& points);
PoiList filterPoisByTags(const PoiList& points, const QSet<QString>& tags);

} // namespace tarnwick
