/*
 * Shows one day, or pages through several, and carries out the page's edits. The setters only
 * record which days were handed in; current() uses the handed record to find the day and reads its
 * trip and catches afresh from the watched trip list, so saved changes appear without handing
 * anything in again. Most getters build on current() and are re-read when dayChanged is emitted.
 * Each edit takes its own Day first, waits for a dialog, sheet or save, and then tests StillShown
 * before using the model. Trip edits are made on a copy that is passed to the trip holder for
 * saving.
 */
#include "screens/trip_detail_page_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "domain/geo_rules.h"
#include "exceptions/exceptions.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/settings_provider.h"
#include "providers/trip_list_provider.h"
#include "providers/trip_weather.h"
#include "ui/app_navigator.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/catch_labels.h"
#include "utils/date_utils.h"
#include "utils/log.h"
#include "venues/portal_links.h"
#include "venues/providers/venue_list_provider.h"
#include "widgets/catch_value.h"
#include "widgets/record_changes.h"
#include "widgets/edit_catch_sheet_model.h"
#include "widgets/weather_edit_form_model.h"
#include "widgets/weather_input.h"

#include <QFile>
#include <QJSValue>
#include <QLocale>

#include <algorithm>
#include <QPointer>
#include <QUrl>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("TripDetailPage");
const QString kPageUrl = QStringLiteral("qrc:/Tarnwick/screens/TripDetailPage.qml");

// Uses the local calendar day and a fixed locale, so the title stays in English whatever the
// device language.
QString tripDateTitle(const DateTime& date) {
    // "yMMMd" in English (United States): Jun 5, 2024.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(date.toLocal().toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

// 1 gives "Trip and 1 catch deleted"; 0 and 2 take the plural.
QString deletedTripText(qsizetype catches) {
    return QStringLiteral("Trip and ") + QString::number(catches) +
           (catches == 1 ? QStringLiteral(" catch") : QStringLiteral(" catches")) + QStringLiteral(" deleted");
}

// Passes on the task of restoreRecords() without being a coroutine itself. The trip is null when
// only catches are to be put back.
QCoro::Task<void> restoreDay(ProviderContainer* container, FishingTripPtr trip, QList<CatchPtr> catches,
                             QString logText) {
    return restoreRecords(container, std::move(trip), std::move(catches), kTag, std::move(logText),
                          QStringLiteral("Undo failed"));
}

} // namespace

// Ties each watched value to the signal that makes the page read it again. The settings are
// narrowed to the two fields used here, and each field has its own callback.
struct TripDetailPageModel::Watch {
    ProviderContainer& container;
    WatchedValue<TripListPtr> tripList;
    WatchedValue<VenueList> venues;
    WatchedValue<bool> mapTiles;
    WatchedValue<UnitSystem> unitSystem;
    Watch(ProviderContainer& c, TripDetailPageModel* owner)
        : container(c),
          tripList(c, tripListProvider, [owner] { emit owner->dayChanged(); }),
          venues(c, venueListProvider, [owner] { emit owner->dayChanged(); }),
          mapTiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                   [owner] { emit owner->mapTilesChanged(); }),
          unitSystem(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                     [owner] {
                         // Both signals go out, so that the unit itself and what is shown of the
                         // day are read again.
                         emit owner->unitSystemChanged();
                         emit owner->dayChanged();
                     }) {}
};

TripDetailPageModel::TripDetailPageModel(QObject* parent) : QObject(parent) {
    // Without a root container m_watch stays null: the page then shows the handed records as they
    // are, in metric units and with map tiles on.
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defined here because deleting the Watch needs its full definition.
TripDetailPageModel::~TripDetailPageModel() = default;

// Packs the records as page properties, which the new page gives to its model through setTrip()
// and setTrips(). `trips` is left out when there is no list, and the page then shows the one day
// without a counter.
bool TripDetailPageModel::open(const TripWithCatches& trip, const std::optional<TripList>& trips) {
    QVariantMap properties{{QStringLiteral("trip"), entryOf(trip)}};
    if (trips) properties.insert(QStringLiteral("trips"), entriesOf(*trips));
    return AppNavigator::instance()->push(QUrl(kPageUrl), properties);
}

// Wrapped in a registered value type, so the record passes through QML as one opaque value and
// setTrip() can recognise it by its metatype.
QVariant TripDetailPageModel::entryOf(const TripWithCatches& trip) { return QVariant::fromValue(TripPageEntry{trip}); }

QVariant TripDetailPageModel::entriesOf(const TripList& trips) {
    TripPageEntries entries;
    entries.reserve(trips.size());
    for (const TripWithCatches& trip : trips) entries.append(TripPageEntry{trip});
    return QVariant::fromValue(entries);
}

QVariant TripDetailPageModel::trip() const { return m_trip ? entryOf(*m_trip) : QVariant(); }

namespace {

// A value that went through QML may come back wrapped as a JavaScript value.
QVariant unwrapped(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant();
    return value;
}

} // namespace

void TripDetailPageModel::setTrip(const QVariant& value) {
    const QVariant trip = unwrapped(value);
    // The page passes on all four properties; those not given arrive as undefined.
    if (!trip.isValid() || trip.isNull()) return;
    // A value of another type clears the trip, whereas an undefined or null one was ignored above.
    m_trip.reset();
    if (trip.metaType() == QMetaType::fromType<TripPageEntry>()) m_trip = trip.value<TripPageEntry>().day;
    emit sourceChanged();
    emit dayChanged();
}

QVariant TripDetailPageModel::trips() const { return m_trips ? entriesOf(*m_trips) : QVariant(); }

// Takes the typed list made by entriesOf() or a plain list from QML, whose elements may each be
// wrapped again. Elements of other types and entries without a day are dropped.
void TripDetailPageModel::setTrips(const QVariant& value) {
    const QVariant trips = unwrapped(value);
    if (!trips.isValid() || trips.isNull()) return;
    m_trips.reset();
    TripPageEntries entries;
    if (trips.metaType() == QMetaType::fromType<TripPageEntries>()) {
        entries = trips.value<TripPageEntries>();
    } else if (trips.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& element : trips.value<QVariantList>()) {
            const QVariant entry = unwrapped(element);
            if (entry.metaType() == QMetaType::fromType<TripPageEntry>()) entries.append(entry.value<TripPageEntry>());
        }
    }
    TripList list;
    for (const TripPageEntry& entry : entries) {
        if (entry.day) list.append(*entry.day);
    }
    // An empty list pages through nothing: the page shows `trip` alone.
    if (!list.isEmpty()) m_trips = std::move(list);
    // Starts over at the first day; an index kept from a longer list could point past the end of
    // this one.
    m_index = 0;
    emit sourceChanged();
    emit dayChanged();
}

// Builds a record for a bare date from the best source there is: the listed day with its catches,
// else the stored trip without catches, else a new trip that has only its date set and is not
// stored. Both sides of the comparison go through normalizeDate(), so records match by day and not
// by time.
TripWithCatches TripDetailPageModel::entryForDay(const QVariant& value) const {
    const QVariant date = unwrapped(value);
    const DateTime day = normalizeDate(DateTime::fromQDateTime(date.toDateTime()));
    if (m_watch) {
        for (const TripWithCatches& entry : *m_watch->tripList.value()) {
            if (normalizeDate(entry.trip()->date) == day) return entry;
        }
        if (FishingTripPtr stored = m_watch->container.notifier(fishingTripProvider).getTripByDateFromState(day))
            return TripWithCatches(stored, {});
    }
    auto trip = std::make_shared<FishingTrip>();
    trip->date = day;
    return TripWithCatches(trip, {});
}

void TripDetailPageModel::setDay(const QVariant& day) {
    if (!unwrapped(day).isValid() || unwrapped(day).isNull()) return;
    // The value is kept as it was given, next to the record derived from it.
    m_dayValue = day;
    // Something that cannot be a date clears the trip instead of leaving the previous day on show.
    if (unwrapped(day).canConvert<QDateTime>()) m_trip = entryForDay(day);
    else m_trip.reset();
    emit sourceChanged();
    emit dayChanged();
}

void TripDetailPageModel::setDays(const QVariant& value) {
    if (!unwrapped(value).isValid() || unwrapped(value).isNull()) return;
    m_daysValue = value;
    m_trips.reset();
    TripList list;
    for (const QVariant& day : unwrapped(value).toList()) {
        // Elements that cannot be dates are skipped. A date without any record still gets its
        // place in the list through entryForDay().
        if (unwrapped(day).canConvert<QDateTime>()) list.append(entryForDay(day));
    }
    if (!list.isEmpty()) m_trips = std::move(list);
    m_index = 0;
    emit sourceChanged();
    emit dayChanged();
}

// The list takes precedence over the single trip, for which the index does not matter. With three
// days, index 3 gives null. The pointer refers into a member, so it must not be kept across a
// setter call or a wait.
const TripWithCatches* TripDetailPageModel::handedAt(int index) const {
    if (m_trips) return index >= 0 && index < m_trips->size() ? &m_trips->at(index) : nullptr;
    return m_trip ? &*m_trip : nullptr;
}

// The handed record mainly tells which day to show; the content comes from the live list. The
// returned Day holds shared pointers of its own, so a task can keep it across waits even when the
// list is replaced meanwhile.
TripDetailPageModel::Day TripDetailPageModel::current() const {
    const TripWithCatches* handed = handedAt(m_index);
    if (!handed) return {};
    // With no live list to ask, the handed record is the content.
    if (!m_watch) return {handed->trip(), handed->catches()};
    const DateTime day = normalizeDate(handed->trip()->date);
    for (const TripWithCatches& entry : *m_watch->tripList.value()) {
        if (normalizeDate(entry.trip()->date) == day) return {entry.trip(), entry.catches()};
    }
    // No catch left on that day: its stored trip, else the record the page was given.
    FishingTripPtr stored = m_watch->container.notifier(fishingTripProvider).getTripByDateFromState(day);
    return {stored ? stored : handed->trip(), {}};
}

UnitSystem TripDetailPageModel::units() const {
    return m_watch ? m_watch->unitSystem.value() : UnitSystem::metric;
}

// Also false without a list, so a single trip cannot be paged.
bool TripDetailPageModel::hasPrev() const { return m_trips && m_index >= 1; }

bool TripDetailPageModel::hasNext() const { return m_trips && m_index < m_trips->size() - 1; }

// Counts from 1 for the reader: index 0 of three days shows "1 / 3". Empty without a list, even
// when a single trip is shown.
QString TripDetailPageModel::counterText() const {
    if (!m_trips) return {};
    return QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_trips->size());
}

QString TripDetailPageModel::title() const {
    const Day day = current();
    return day.trip ? tripDateTitle(day.trip->date) : QString();
}

QString TripDetailPageModel::venueName() const {
    const Day day = current();
    return day.trip ? day.trip->venueName.value_or(QString()) : QString();
}

QVariantMap TripDetailPageModel::weather() const {
    const Day day = current();
    return day.trip ? tripWeatherToVariant(*day.trip) : QVariantMap();
}

bool TripDetailPageModel::hasWeather() const {
    const Day day = current();
    return day.trip && tarnwick::hasWeather(*day.trip);
}

QString TripDetailPageModel::catchCountText() const { return catchCountLabel(int(current().catches.size())); }

// Taken from the handed record, not the live one, so the key stays the same when an edit replaces
// the day's content and changes only with the day.
QString TripDetailPageModel::dayKey() const {
    const TripWithCatches* handed = handedAt(m_index);
    return handed ? normalizeDate(handed->trip()->date).toString() : QString();
}

QList<Venue> TripDetailPageModel::library() const {
    QList<Venue> venues;
    if (!m_watch) return venues;
    for (const VenuePtr& venue : *m_watch->venues.value()) venues.append(*venue);
    return venues;
}

bool TripDetailPageModel::mapTilesEnabled() const { return m_watch ? m_watch->mapTiles.value() : true; }

namespace {

QVariantMap pointMap(double latitude, double longitude) {
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

// The venue's outline when it has 3 or more points.
std::optional<QList<GeoPoint>> outlineOf(const std::optional<Venue>& venue) {
    if (!venue || !venue->boundaryPoints || venue->boundaryPoints->size() < 3) return std::nullopt;
    return venue->boundaryPoints;
}

} // namespace

QVariantList TripDetailPageModel::catchValues() const { return catchValueList(current().catches); }

QVariantList TripDetailPageModel::catchPoints() const {
    QVariantList points;
    for (const CatchPtr& record : current().catches) points.append(pointMap(record->latitude, record->longitude));
    return points;
}

// An empty map means there is no outline to draw. outlineOf() also returns nothing for a missing
// venue, so `venue` is set wherever it is read below.
QVariantMap TripDetailPageModel::venueOutline() const {
    const std::optional<Venue> venue = libraryVenue();
    const std::optional<QList<GeoPoint>> outline = outlineOf(venue);
    if (!outline) return {};
    QVariantList points;
    for (const GeoPoint& p : *outline) points.append(pointMap(p.latitude, p.longitude));
    return {{QStringLiteral("points"), points},
            {QStringLiteral("isArea"), venue->isAreaType()},
            {QStringLiteral("color"), VenueTypeExtension::color(venue->type)}};
}

// Catches and outline corners together: one catch and a four-cornered venue give 5 points. One
// catch alone gives an empty list, and mapCentre() then supplies its position.
QVariantList TripDetailPageModel::mapFitPoints() const {
    QVariantList points = catchPoints();
    const QVariantList outline = venueOutline().value(QStringLiteral("points")).toList();
    points.append(outline);
    // Fewer than two points: the map centres on one instead.
    return points.size() >= 2 ? points : QVariantList();
}

QVariantMap TripDetailPageModel::mapCentre() const {
    const Day day = current();
    if (!day.trip) return pointMap(0.0, 0.0);
    QVariantList points = catchPoints();
    points.append(venueOutline().value(QStringLiteral("points")).toList());
    // An outline has at least three points, so a single point is a lone catch. Otherwise the
    // trip's own position is used, as on a day without catches.
    if (points.size() == 1) return points.first().toMap();
    return pointMap(day.trip->latitude, day.trip->longitude);
}

// A trip keeps only the venue's name, so the match is by exact spelling and the first one wins. A
// venue that has since been renamed in the library is not found.
std::optional<Venue> TripDetailPageModel::libraryVenue() const {
    const Day day = current();
    if (!day.trip || !day.trip->venueName) return std::nullopt;
    for (const Venue& venue : library()) {
        if (venue.name == *day.trip->venueName) return venue;
    }
    return std::nullopt;
}

QVariantMap TripDetailPageModel::libraryVenueView() const {
    const std::optional<Venue> venue = libraryVenue();
    if (!venue) return {};
    return {{QStringLiteral("id"), venue->id},
            {QStringLiteral("name"), venue->name},
            {QStringLiteral("typeLabel"), VenueTypeExtension::label(venue->type)},
            {QStringLiteral("icon"), VenueTypeExtension::icon(venue->type)}};
}

QStringList TripDetailPageModel::venueNames() const {
    QStringList names;
    for (const Venue& venue : library()) names << venue.name;
    // QString's operator< compares UTF-16 code units: every capital before every small letter.
    std::sort(names.begin(), names.end());
    return names;
}

QString TripDetailPageModel::unitSystem() const { return valueName(units()); }

void TripDetailPageModel::previous() {
    if (!hasPrev()) return;
    --m_index;
    emit dayChanged();
}

void TripDetailPageModel::next() {
    if (!hasNext()) return;
    ++m_index;
    emit dayChanged();
}

// busyChanged is shared with the venue save, which has a flag of its own.
void TripDetailPageModel::setFetchingWeather(bool busy) {
    if (m_fetchingWeather == busy) return;
    m_fetchingWeather = busy;
    emit busyChanged();
}

// ---- Deleting the day

void TripDetailPageModel::confirmDeleteTrip() { spawn(deleteTrip(), kTag); }

QCoro::Task<void> TripDetailPageModel::deleteTrip() {
    // Taken before the dialog opens, so the day that gets deleted is the one asked about, whatever
    // the page shows by the time of the answer.
    const Day day = current();
    if (!day.trip) co_return;
    const StillShown shown(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete trip?");
    request.text = QStringLiteral("Delete this trip and all its catches? This cannot be undone.");
    request.confirmLabel = QStringLiteral("Delete");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("delete_trip_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(std::move(request));
    // An optional without a value also differs from true, so closing the dialog unanswered stops
    // here just like Cancel.
    if (!shown || answer != true) co_return;
    ProviderContainer* container = appContainer();
    if (!container) co_return;

    const FishingTripPtr trip = day.trip;
    const QList<CatchPtr> catches = day.catches;
    QList<CatchPtr> removed;
    std::exception_ptr failure;
    try {
        for (const CatchPtr& record : catches) {
            co_await container->notifier(catchProvider).removeCatch(record->id);
            // Added only after the removal went through, so `removed` lists exactly what Undo has
            // to put back. If the third of five catches fails, it holds two.
            removed.append(record);
        }
        // The trip goes last, so a failing catch leaves the trip record in place. An empty id
        // means there is no stored trip to remove.
        if (!trip->id.isEmpty()) co_await container->notifier(fishingTripProvider).removeTrip(trip->id);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        // Whatever was removed stays removed; the angler can put it back.
        Log::warn(kTag, QStringLiteral("Trip deletion failed after ") + QString::number(removed.size()) +
                            QStringLiteral(" of ") + QString::number(catches.size()) + QStringLiteral(" catches"),
                  failure);
        // Shown whether or not the page is still there, since the message goes through the window.
        SnackBarRequest snack;
        snack.text = QStringLiteral("Could not delete the trip: ") + errorText(failure);
        snack.key = QStringLiteral("delete_trip_failed");
        // Undo is offered only when something was removed. It passes no trip, because removing the
        // trip was the last step and cannot have succeeded here.
        if (!removed.isEmpty()) {
            snack.durationMs = std::nullopt;
            snack.actionLabel = QStringLiteral("Undo");
            // Captures copies and not the model: the action may run long after the page has
            // closed.
            snack.onAction = [container, removed] {
                spawn(restoreDay(container, nullptr, removed, QStringLiteral("Undid partial trip deletion")), kTag);
            };
        }
        windowServices().showSnackBar(std::move(snack));
        co_return;
    }

    Log::info(kTag, QStringLiteral("Deleted trip ") + trip->id + QStringLiteral(" and ") +
                        QString::number(catches.size()) + QStringLiteral(" catches"));
    // pop() does not name a page, so calling it after this one has gone would close a different
    // one.
    if (!shown) co_return;
    AppNavigator::instance()->pop();
    SnackBarRequest snack;
    snack.text = deletedTripText(catches.size());
    snack.durationMs = std::nullopt;
    snack.actionLabel = QStringLiteral("Undo");
    snack.key = QStringLiteral("trip_deleted");
    // The captured pointers keep the deleted records alive for as long as the action exists, which
    // is what Undo restores them from.
    snack.onAction = [container, trip, catches] {
        spawn(restoreDay(container, trip, catches, QStringLiteral("Undid trip deletion")), kTag);
    };
    windowServices().showSnackBar(std::move(snack));
}

// ---- Weather

void TripDetailPageModel::editWeather() { spawn(saveWeatherFromSheet(), kTag); }

QCoro::Task<void> TripDetailPageModel::saveWeatherFromSheet() {
    const Day day = current();
    if (!day.trip) co_return;
    const StillShown shown(this);
    const std::optional<WeatherInput> input = co_await showWeatherEditSheet(*day.trip, units());
    // The sheet returns nothing when it is left without saving.
    if (!input || !shown) co_return;
    ProviderContainer* container = appContainer();
    if (!container) co_return;
    try {
        FishingTripNotifier& trips = container->notifier(fishingTripProvider);
        // The day on show may have no stored trip, for instance one made by entryForDay(), so a
        // stored record is obtained before anything is changed.
        const FishingTripPtr stored =
            co_await trips.ensureTripForDate(day.trip->date, day.trip->latitude, day.trip->longitude);
        // A changed copy: the listed record keeps the stored values unless the save succeeds.
        auto changed = std::make_shared<FishingTrip>(*stored);
        input->applyTo(*changed);
        co_await trips.updateTrip(changed);
    } catch (...) {
        reportFailedChange(kTag, QStringLiteral("Saving the weather failed"), QStringLiteral("Could not save the weather: "),
                           std::current_exception(), bool(shown));
    }
}

void TripDetailPageModel::fetchWeather() { spawn(fetchWeatherForDay(), kTag); }

QCoro::Task<void> TripDetailPageModel::fetchWeatherForDay() {
    const Day day = current();
    // One fetch at a time. Each early return comes before the flag is raised, so none of them can
    // leave it set.
    if (!day.trip || m_fetchingWeather) co_return;
    ProviderContainer* container = appContainer();
    if (!container) co_return;
    const StillShown shown(this);
    setFetchingWeather(true);
    // Stays false when anything below throws, so an exception and an answer without data end in
    // the same message.
    bool fetched = false;
    try {
        FishingTripNotifier& trips = container->notifier(fishingTripProvider);
        const FishingTripPtr stored =
            co_await trips.ensureTripForDate(day.trip->date, day.trip->latitude, day.trip->longitude);
        // Fetched into a copy, which replaces the listed record only once it is saved.
        auto copy = std::make_shared<FishingTrip>(*stored);
        co_await trips.fetchWeatherForTrip(copy);
        // No data from the service leaves the copy without weather: that is a failed fetch too.
        fetched = tarnwick::hasWeather(*copy);
    } catch (...) {
        Log::warn(kTag, QStringLiteral("Fetching the weather failed"), std::current_exception());
    }
    // The flag is a member, so it may be lowered only while the model still exists.
    if (!shown) co_return;
    setFetchingWeather(false);
    if (!fetched) windowServices().showSnackBar(QStringLiteral("Failed to fetch weather data"));
}

// ---- A catch

void TripDetailPageModel::confirmDeleteCatch(const QString& catchId) { spawn(deleteCatch(catchId), kTag); }

// The id is taken by value: the caller's reference may be gone once the coroutine has been
// suspended.
QCoro::Task<void> TripDetailPageModel::deleteCatch(QString catchId) {
    CatchPtr record;
    // The temporary Day lives for the whole loop, because the range is one of its members.
    // `record` is an owning copy, so the catch outlasts the loop and the waits that follow.
    for (const CatchPtr& c : current().catches) {
        if (c->id == catchId) record = c;
    }
    if (!record) co_return;
    const StillShown shown(this);
    const CatchDeletionLook look{QStringLiteral("delete_catch_dialog"), QStringLiteral("catch_deleted"), std::nullopt};
    co_await confirmCatchDeletion(appContainer(), record, shown, kTag, look);
}

// ---- The venue

void TripDetailPageModel::pickVenue() { spawn(pickVenueFromSheet(), kTag); }

void TripDetailPageModel::detectVenue() {
    const Day day = current();
    if (!day.trip) return;
    spawn(PortalLinks::open(this, PortalLinks::addVenue(day.trip->latitude, day.trip->longitude)), kTag);
}

void TripDetailPageModel::openVenue() {
    const std::optional<Venue> venue = libraryVenue();
    if (!venue) return;
    // The venue page, once it is part of the build.
    const QString path = QStringLiteral(":/Tarnwick/venues/screens/VenueProfileScreen.qml");
    if (!QFile::exists(path)) return;
    // The resource path that QFile understands starts with ":/"; putting "qrc" in front turns it
    // into the URL form the navigator is given.
    AppNavigator::instance()->push(QStringLiteral("qrc") + path, {{QStringLiteral("venueName"), venue->name},
                                                                  {QStringLiteral("venueId"), venue->id}});
}

void TripDetailPageModel::editCatch(const QString& catchId) {
    for (const CatchPtr& record : current().catches) {
        if (record->id == catchId) {
            // Not awaited: the sheet saves through the catch holder itself.
            auto open = [](CatchPtr r) -> QCoro::Task<void> { co_await showEditCatchSheet(std::move(r)); };
            // The lambda captures nothing and gets the record as a parameter. Parameters are moved
            // into the coroutine's frame, while captures would vanish with the lambda object when
            // this method returns.
            spawn(open(record), kTag);
            return;
        }
    }
}

// Lets the angler choose, change or clear the day's venue. The sheet gets the current name, the
// sorted library names and the nearest venue as a suggestion; missing names are passed as empty
// strings.
QCoro::Task<void> TripDetailPageModel::pickVenueFromSheet() {
    const Day day = current();
    if (!day.trip || m_savingVenue) co_return;
    const QList<Venue> venues = library();
    const std::optional<QString> suggestion = findNearestVenueName(venues, day.trip->latitude, day.trip->longitude);
    SheetOptions options;
    options.scrollControlled = true;
    options.initialFraction = 0.7;
    options.minFraction = 0.4;
    options.maxFraction = 0.9;
    options.key = QStringLiteral("venue_picker_sheet");
    const QVariantMap properties{{QStringLiteral("currentVenueName"), day.trip->venueName.value_or(QString())},
                                 {QStringLiteral("venueNames"), venueNames()},
                                 {QStringLiteral("suggestedVenueName"), suggestion.value_or(QString())},
                                 {QStringLiteral("latitude"), day.trip->latitude},
                                 {QStringLiteral("longitude"), day.trip->longitude}};
    const StillShown shown(this);
    const QVariant answer = co_await windowServices().showSheet(
        QUrl(QStringLiteral("qrc:/Tarnwick/widgets/VenuePickerSheet.qml")), properties, options);
    // An invalid answer means the sheet was closed without a choice. An empty string is a real
    // answer and clears the venue.
    if (!answer.isValid() || !shown) co_return;
    const QString picked = answer.toString();
    const std::optional<QString> chosen = picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
    // Choosing the present venue again, or clearing one that was not set, saves nothing.
    if (chosen == day.trip->venueName) co_return;
    ProviderContainer* container = appContainer();
    if (!container) co_return;
    // Raised for the save alone, not while the sheet is open.
    m_savingVenue = true;
    emit busyChanged();
    try {
        FishingTripNotifier& trips = container->notifier(fishingTripProvider);
        const FishingTripPtr stored =
            co_await trips.ensureTripForDate(day.trip->date, day.trip->latitude, day.trip->longitude);
        // A changed copy, listed only once it is saved.
        auto changed = std::make_shared<FishingTrip>(*stored);
        changed->venueName = chosen;
        co_await trips.updateTrip(changed);
    } catch (...) {
        reportFailedChange(kTag, QStringLiteral("Saving the venue failed"), QStringLiteral("Could not save the venue: "),
                           std::current_exception(), bool(shown));
    }
    // Reached after success and failure alike, so the flag is lowered in both cases as long as the
    // model exists.
    if (!shown) co_return;
    m_savingVenue = false;
    emit busyChanged();
}

} // namespace tarnwick
