/*
 * Keeps the list of trips and turns a date into the one trip of its calendar day.
 * ensureTripForDate tries three sources in order: the published list, the work another call has
 * under way in m_pending, and findOrMakeTrip, which asks the database before it makes a trip. The
 * methods that write go through journalStepHook, then the database, and touch the list only while
 * the notifier is still mounted. A published list is not altered in place: each change builds a
 * new one and hands it to setState.
 */
#include "providers/fishing_trip_provider.h"

#include "core/async/async.h"
#include "core/async/signal_wait.h"
#include "providers/catch_provider.h"
#include "services/database_service.h"
#include "services/weather_service.h"
#include "utils/date_utils.h"
#include "utils/log.h"

#include <QObject>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("TripProvider");
}

// The outcome of an ensureTripForDate call that later calls for the same day wait for.
struct FishingTripNotifier::PendingTrip : QObject {
    Q_OBJECT
public:
    bool done = false;
    FishingTripPtr trip;
    // Set instead of the trip when the work failed; the first caller and the waiters all rethrow
    // it.
    std::exception_ptr error;

Q_SIGNALS:
    void settled();
};

FishingTripNotifier::FishingTripNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<FishingTripPtr>>()), m_database(DatabaseService::instance()) {}

QCoro::Task<void> FishingTripNotifier::loadTrips() {
    co_await journalStepHook();
    QList<FishingTripPtr> loaded = co_await m_database.getAllTrips();
    if (!mounted()) co_return;
    // Read before the list is moved into the new state, since the log line below still needs the
    // number.
    const auto count = loaded.size();
    setState(std::make_shared<const QList<FishingTripPtr>>(std::move(loaded)));
    Log::info(kTag, QStringLiteral("Loaded ") + QString::number(count) + QStringLiteral(" trips"));
}

FishingTripPtr FishingTripNotifier::getTripByDateFromState(const DateTime& date) const {
    // By calendar day: a stored trip may carry a time of day (legacy files, an undo), and an
    // exact match would miss it and list it again on every call.
    const DateTime day = normalizeDate(date);
    for (const auto& trip : *state()) {
        if (normalizeDate(trip->date) == day) return trip;
    }
    return nullptr;
}

void FishingTripNotifier::listStoredTrip(const FishingTripPtr& trip) {
    for (const auto& listed : *state()) {
        if (listed->id == trip->id) {
            // One call is enough even if the id is listed twice, because updateTripInState
            // replaces every entry of that id.
            updateTripInState(trip);
            return;
        }
    }
    addTripToState(trip);
}

void FishingTripNotifier::addTripToState(const FishingTripPtr& trip) {
    // Copied because screens may still hold the published list, which has to stay as they got it.
    auto next = std::make_shared<QList<FishingTripPtr>>(*state());
    next->append(trip);
    setState(std::move(next));
}

QCoro::Task<FishingTripPtr> FishingTripNotifier::ensureTripForDate(DateTime date, double latitude,
                                                                  double longitude) {
    const DateTime day = normalizeDate(date);
    if (auto listed = getTripByDateFromState(day)) {
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + day.toString());
        co_return listed;
    }

    // The key comes from the normalized day, so a call for 08:00 and one for 17:30 of the same
    // date meet in one entry.
    const qint64 key = day.microsecondsSinceEpoch();
    if (auto running = m_pending.find(key); running != m_pending.end()) {
        // Another call for this day is still at work: take its trip rather than make a second.
        const std::shared_ptr<PendingTrip> pending = running->second;
        // The signal comes only once, so a caller that waited after it would never resume; done is
        // therefore looked at first.
        if (!pending->done) co_await waitForSignal(pending.get(), &PendingTrip::settled);
        if (pending->error) std::rethrow_exception(pending->error);
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + day.toString());
        // A copy: co_return of a shared member would move it away from the other waiters.
        FishingTripPtr shared = pending->trip;
        co_return shared;
    }

    const auto pending = std::make_shared<PendingTrip>();
    // Nothing suspends between the lookup above and this line, so two overlapping calls cannot
    // both miss the entry and both start the work.
    m_pending.emplace(key, pending);
    try {
        pending->trip = co_await findOrMakeTrip(day, latitude, longitude);
    } catch (...) {
        // Kept rather than thrown at once: the entry must still be erased and the waiters woken,
        // or later calls for this day would wait on work that has ended.
        pending->error = std::current_exception();
    }
    pending->done = true;
    // Erased before the signal, so that a waiter which asks for the day again on waking starts
    // afresh instead of finding the finished entry. After a failure this also lets the next call
    // try again. The waiters hold their own pointer, so the outcome outlives the entry.
    m_pending.erase(key);
    Q_EMIT pending->settled();
    if (pending->error) std::rethrow_exception(pending->error);
    FishingTripPtr made = pending->trip;
    co_return made;
}

QCoro::Task<FishingTripPtr> FishingTripNotifier::findOrMakeTrip(DateTime day, double latitude, double longitude) {
    co_await journalStepHook();
    if (FishingTripPtr stored = co_await m_database.getTripByDate(day)) {
        // Only the listing depends on the notifier being mounted; the caller gets the trip either
        // way, here and after the save below.
        if (mounted()) listStoredTrip(stored);
        Log::info(kTag, QStringLiteral("Reused existing trip for ") + day.toString());
        co_return stored;
    }

    auto trip = std::make_shared<FishingTrip>();
    trip->date = day;
    trip->latitude = latitude;
    trip->longitude = longitude;
    // Saved before it is listed: if this throws, the list stays as it was and the error passes
    // through ensureTripForDate to every caller waiting for the day.
    co_await m_database.saveTrip(trip);
    if (mounted()) addTripToState(trip);
    Log::info(kTag, QStringLiteral("Created trip for ") + day.toString() +
                        QStringLiteral(" (no venue \u2014 user picks later)"));
    co_return trip;
}

QCoro::Task<void> FishingTripNotifier::addTrip(FishingTripPtr trip) {
    co_await journalStepHook();
    co_await m_database.saveTrip(trip);
    if (!mounted()) co_return;
    addTripToState(trip);
}

QCoro::Task<void> FishingTripNotifier::updateTrip(FishingTripPtr trip) {
    co_await journalStepHook();
    co_await m_database.saveTrip(trip);
    if (!mounted()) co_return;
    updateTripInState(trip);
}

void FishingTripNotifier::updateTripInState(const FishingTripPtr& trip) {
    auto next = std::make_shared<QList<FishingTripPtr>>();
    next->reserve(state()->size());
    // The order of the list is kept. A trip whose id is not listed is not added; the list is then
    // published again with the same entries.
    for (const auto& listed : *state()) next->append(listed->id == trip->id ? trip : listed);
    setState(std::move(next));
}

QCoro::Task<void> FishingTripNotifier::removeTrip(QString id) {
    co_await journalStepHook();
    co_await m_database.deleteTrip(id);
    if (!mounted()) co_return;
    // Built from the state as it is after the deletion, so trips listed while the database was at
    // work are kept.
    auto next = std::make_shared<QList<FishingTripPtr>>();
    for (const auto& listed : *state()) {
        if (listed->id != id) next->append(listed);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Removed trip: ") + id);
}

QCoro::Task<void> FishingTripNotifier::fetchWeatherForTrip(FishingTripPtr trip) {
    const std::optional<WeatherData> weather =
        co_await WeatherService::fetchHistoricalWeather(trip->date, trip->latitude, trip->longitude);
    if (!weather) {
        Log::warn(kTag, QStringLiteral("No weather data for trip ") + trip->date.toString());
        co_return;
    }
    trip->temperatureHighCelsius = weather->temperatureHighCelsius;
    trip->temperatureLowCelsius = weather->temperatureLowCelsius;
    trip->weatherCode = weather->weatherCode;
    trip->conditions = weather->conditions;
    trip->windSpeedKmh = weather->windSpeedKmh;
    trip->windDirectionDegrees = weather->windDirectionDegrees;
    trip->pressureHpa = weather->pressureHpa;
    trip->humidityPercent = weather->humidityPercent;
    trip->precipitationMm = weather->precipitationMm;
    // The assignments above change the record but publish nothing; it is this call that stores the
    // values and gives the watchers a new list.
    co_await updateTrip(trip);
    Log::info(kTag, QStringLiteral("Weather fetched for trip ") + trip->date.toString());
}

const NotifierProvider<FishingTripNotifier> fishingTripProvider{[](Ref& ref) {
    auto holder = std::make_shared<FishingTripNotifier>(ref);
    std::weak_ptr<FishingTripNotifier> weak = holder;
    // The callback holds the notifier weakly, so a registered reload does not keep it alive; once
    // it is gone or unmounted, a change of folder does nothing here.
    journal_holders::startLoadingWithSettings(ref, [weak] {
        if (auto h = weak.lock(); h && h->mounted()) spawn(h->loadTrips(), kTag);
    });
    return holder;
}};

} // namespace tarnwick

#include "fishing_trip_provider.moc"
