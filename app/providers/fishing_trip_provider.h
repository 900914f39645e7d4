#pragma once
// The journal's fishing trips (one per fishing day) as a list the screens watch; the one place
// where a day's trip is found or made, and where a trip gets its historical weather. Database
// first, then a new list built from the one current at that moment; loads and reloads with the
// library folder like the catches. It never looks at catches.

#include "core/state/provider_container.h"
#include "core/time/date_time.h"
#include "models/fishing_trip.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

namespace tarnwick {

class DatabaseService;

using FishingTripList = std::shared_ptr<const QList<FishingTripPtr>>;

class FishingTripNotifier : public Notifier<FishingTripList> {
public:
    explicit FishingTripNotifier(Ref& ref);

    QCoro::Task<void> loadTrips();
    // The trip of the date's calendar day: the listed one, else the stored one (then listed),
    // else a new one at the given position, saved and listed. Calls for one day that overlap
    // share the first call's result, so a day never gets two trips from here.
    QCoro::Task<FishingTripPtr> ensureTripForDate(DateTime date, double latitude, double longitude);
    // The first listed trip of the date's calendar day; no database step.
    FishingTripPtr getTripByDateFromState(const DateTime& date) const;
    void addTripToState(const FishingTripPtr& trip);
    QCoro::Task<void> addTrip(FishingTripPtr trip);
    QCoro::Task<void> updateTrip(FishingTripPtr trip);
    // Replaces every listed trip of the same id by the record.
    void updateTripInState(const FishingTripPtr& trip);
    // The day's catches stay.
    QCoro::Task<void> removeTrip(QString id);
    // Copies the nine weather values into the record (each overwritten, also with none) and
    // saves it; without weather data only a warning is logged.
    QCoro::Task<void> fetchWeatherForTrip(FishingTripPtr trip);

    struct PendingTrip;

private:
    QCoro::Task<FishingTripPtr> findOrMakeTrip(DateTime day, double latitude, double longitude);
    // Lists a trip read from the journal: replaces the listed entry of its id, else appends.
    void listStoredTrip(const FishingTripPtr& trip);

    DatabaseService& m_database;
    // ensureTripForDate calls still running, by day.
    std::map<qint64, std::shared_ptr<PendingTrip>> m_pending;
};

extern const NotifierProvider<FishingTripNotifier> fishingTripProvider;

} // namespace tarnwick
