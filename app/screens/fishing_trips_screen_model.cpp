/*
 * Turns the shared trip and filter providers plus a little view state (search query, month, picked
 * day) into two card lists and the texts around them. Provider callbacks and most setters end in
 * refresh(), which refills the grid from the filtered list and the query, refills the calendar
 * cards from the watched month, and then emits the one changed() signal that the non-constant
 * properties share. Filter setters write to the shared holders and leave the update to the
 * watches. Without an application container there is no Watch, and the getters fall back to empty
 * values.
 */
#include "fishing_trips_screen_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "providers/trip_filter_provider.h"
#include "providers/trip_list_provider.h"
#include "ui/window_services.h"
#include "utils/date_utils.h"
#include "widgets/calendar_month_handle.h"
#include "widgets/journal_links.h"
#include "widgets/journal_text.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("FishingTripsScreen");

// Maps null and undefined from QML to "no filter"; variantOf() is the way back.
std::optional<QString> textOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

QVariant variantOf(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

// The coroutine holds a QPointer and turns it into a plain QObject pointer before the await;
// nothing after the await touches the model.
QCoro::Task<void> runFilterSheet(QPointer<FishingTripsScreenModel> model) {
    SheetOptions options;
    options.key = QStringLiteral("trips_filter_sheet");
    options.scrollControlled = true;
    options.initialFraction = 0.6;
    options.minFraction = 0.3;
    options.maxFraction = 0.9;
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.data())}};
    co_await windowServices().showSheet(QUrl(QStringLiteral("qrc:/Tarnwick/widgets/TripFilterSheet.qml")),
                                        properties, options);
}

} // namespace

// Builds an index for a single search and drops it, so repeated searches over one list should keep
// a TripSearchIndex instead.
TripListPtr applyTripSearch(const TripListPtr& list, const QString& query) {
    if (query.isEmpty() || !list) return list;
    return TripSearchIndex(list).search(query);
}

TripSearchIndex::TripSearchIndex(TripListPtr list) : m_list(std::move(list)) {
    // A null list leaves m_first empty, without even the closing offset; search() returns before
    // it would index into it.
    if (!m_list) return;
    m_first.reserve(m_list->size() + 1);
    // Room for a venue, one species and a date per day; days with more species just make the
    // vector grow.
    m_texts.reserve(m_list->size() * 3);
    for (const TripWithCatches& entry : *m_list) {
        m_first.push_back(qsizetype(m_texts.size()));
        if (entry.trip()->venueName) m_texts.push_back(entry.trip()->venueName->toLower());
        // The duplicate check starts after the venue, so it compares species with species of the
        // same day and a species named like the venue is still stored.
        const qsizetype speciesFrom = qsizetype(m_texts.size());
        for (const CatchPtr& c : entry.catches()) {
            if (!c->species) continue;
            QString species = c->species->toLower();
            // A day's catches mostly repeat a few species.
            if (std::find(m_texts.begin() + speciesFrom, m_texts.end(), species) == m_texts.end())
                m_texts.push_back(std::move(species));
        }
        // Added unconditionally, so even a day without venue or species has one text to match.
        m_texts.push_back(formatJournalDate(entry.trip()->date.toLocal(), DateForm::yMMMEd).toLower());
    }
    // The closing offset gives the last entry an end. A day with a venue, two pike and a date,
    // followed by a day with just a date, gives four texts and the offsets 0, 3, 4.
    m_first.push_back(qsizetype(m_texts.size()));
}

// Keeps the list's order and returns a new list, possibly empty, unless the query is empty or the
// list is null, when the list pointer itself comes back. Texts are tested one by one, so a query
// cannot match across a species and a date.
TripListPtr TripSearchIndex::search(const QString& query) const {
    if (query.isEmpty() || !m_list) return m_list;
    const QString q = query.toLower();
    auto shown = std::make_shared<TripList>();
    for (qsizetype i = 0; i < m_list->size(); ++i) {
        const auto from = m_texts.begin() + m_first[size_t(i)];
        const auto to = m_texts.begin() + m_first[size_t(i) + 1];
        if (std::any_of(from, to, [&q](const QString& text) { return text.contains(q); })) shown->append(m_list->at(i));
    }
    return shown;
}

// The subscriptions behind the model. The callbacks capture the model as a raw pointer, which
// holds because the model owns the Watch. While the Watch is being built m_watch is still null, so
// a callback arriving then would take refresh()'s path without a watch.
struct FishingTripsScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<TripListPtr> trips;
    WatchedValue<TripListPtr> filtered;
    WatchedValue<bool> active;
    WatchedValue<std::optional<int>> yearFilter;
    WatchedValue<std::optional<QString>> venueFilter;
    WatchedValue<std::optional<QString>> speciesFilter;
    WatchedValue<QList<int>> years;
    WatchedValue<QStringList> venues;
    WatchedValue<QStringList> species;
    WatchedValue<UnitSystem> units;
    // A pointer because the watched month is replaced as the calendar moves; null until
    // watchMonth() has run.
    std::unique_ptr<WatchedValue<CalendarMonth>> month;

    Watch(ProviderContainer& c, FishingTripsScreenModel* owner)
        : container(c),
          trips(c, tripListProvider, [owner] { owner->refresh(); }),
          filtered(c, filteredTripListProvider, [owner] { owner->refresh(); }),
          active(c, tripFilterActiveProvider, [owner] { owner->refresh(); }),
          yearFilter(c, tripYearFilterProvider, [owner] { owner->refresh(); }),
          venueFilter(c, tripVenueFilterProvider, [owner] { owner->refresh(); }),
          speciesFilter(c, tripSpeciesFilterProvider, [owner] { owner->refresh(); }),
          years(c, tripYearsProvider, [owner] { owner->refresh(); }),
          venues(c, tripVenueNamesProvider, [owner] { owner->refresh(); }),
          species(c, tripSpeciesListProvider, [owner] { owner->refresh(); }),
          units(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                [owner] { owner->refresh(); }) {}
};

// Year and month must be set before watchMonth(), which uses them as the provider's key. The
// closing refresh() also runs without a container and then leaves the calendar cards empty.
FishingTripsScreenModel::FishingTripsScreenModel(QObject* parent) : QObject(parent) {
    const DateTime now = Clock::now().toLocal();
    m_year = now.year();
    m_month = now.month();
    if (auto* container = appContainer()) {
        m_watch = std::make_unique<Watch>(*container, this);
        watchMonth();
    }
    refresh();
}

FishingTripsScreenModel::~FishingTripsScreenModel() = default;

// Swaps the month subscription for the one of m_year and m_month, destroying the old before making
// the new. It does not update the cards itself, so the calendar handlers call refresh() after it.
void FishingTripsScreenModel::watchMonth() {
    if (!m_watch) return;
    m_watch->month.reset();
    m_watch->month = std::make_unique<WatchedValue<CalendarMonth>>(
        m_watch->container, filteredCalendarTripsProvider(YearMonth{m_year, m_month}), [this] { refresh(); });
}

void FishingTripsScreenModel::refresh() {
    if (m_watch) {
        m_grid.setUnitSystem(m_watch->units.value());
        m_calendarCards.setUnitSystem(m_watch->units.value());
        refreshGrid();
        const TripListPtr& trips = m_watch->trips.value();
        // Compared by pointer: the days without a venue are collected again only when the provider
        // hands out another list, not on each keystroke or filter change.
        if (trips != m_noVenueSource) {
            m_noVenueSource = trips;
            m_noVenue.clear();
            for (const TripWithCatches& entry : *trips)
                if (!entry.trip()->venueName) m_noVenue.append(entry);
        }
    }
    refreshCalendar();
    emit changed();
}

// Needs m_watch to be set; refresh() calls it inside that check.
void FishingTripsScreenModel::refreshGrid() {
    const TripListPtr& filtered = m_watch->filtered.value();
    // Without a query the index is not built at all, so its cost falls on the first search.
    if (m_searchQuery.isEmpty() || !filtered) {
        m_grid.setEntries(filtered);
        return;
    }
    // Typing "p", "pi", "pik" over the same list builds the index once and searches it three
    // times; a new filtered list has another pointer and forces a rebuild.
    if (m_searchIndex.list() != filtered) m_searchIndex = TripSearchIndex(filtered);
    m_grid.setEntries(m_searchIndex.search(m_searchQuery));
}

// With a picked day the cards hold that day's entry or nothing; otherwise they hold the whole
// month, newest first. The list is filled from scratch and set even when empty, so cards of an
// earlier month do not linger.
void FishingTripsScreenModel::refreshCalendar() {
    auto shown = std::make_shared<TripList>();
    if (m_watch && m_watch->month) {
        const CalendarMonth& month = m_watch->month->value();
        if (m_selected) {
            if (const TripWithCatches* entry = month.value(normalizeDate(*m_selected))) shown->append(*entry);
        } else {
            for (const auto& [day, entry] : month.entries()) shown->append(entry);
            std::stable_sort(shown->begin(), shown->end(), [](const TripWithCatches& a, const TripWithCatches& b) {
                return a.trip()->date.compareTo(b.trip()->date) > 0;
            });
        }
    }
    m_calendarCards.setEntries(shown);
}

// Asks the unfiltered list, which lets emptyKind() tell "no trips at all" from "trips hidden by
// search or filters".
bool FishingTripsScreenModel::hasTrips() const { return m_watch && !m_watch->trips.value()->isEmpty(); }

// No refresh() is needed: both card lists are kept current whichever view is showing.
void FishingTripsScreenModel::setShowCalendar(bool show) {
    if (show == m_showCalendar) return;
    m_showCalendar = show;
    emit changed();
}

void FishingTripsScreenModel::setSearchQuery(const QString& query) {
    if (query == m_searchQuery) return;
    m_searchQuery = query;
    refresh();
}

bool FishingTripsScreenModel::filterActive() const { return m_watch && m_watch->active.value(); }

// With no trips at all the result is "" too, not just while the grid has cards. A non-empty query
// wins over the filters: if both are set and nothing matches, the kind is "search".
QString FishingTripsScreenModel::emptyKind() const {
    if (!hasTrips() || m_grid.count() > 0) return {};
    return m_searchQuery.isEmpty() ? QStringLiteral("filters") : QStringLiteral("search");
}

QString FishingTripsScreenModel::emptyText() const {
    const QString kind = emptyKind();
    if (kind.isEmpty()) return {};
    if (kind == QLatin1String("search")) return QStringLiteral("No results for \"") + m_searchQuery + QLatin1Char('"');
    return QStringLiteral("No trips match your filters");
}

QString FishingTripsScreenModel::yearChip() const {
    return m_watch && m_watch->yearFilter.value() ? QString::number(*m_watch->yearFilter.value()) : QString();
}

QString FishingTripsScreenModel::venueChip() const {
    return m_watch ? m_watch->venueFilter.value().value_or(QString()) : QString();
}

QString FishingTripsScreenModel::speciesChip() const {
    return m_watch ? m_watch->speciesFilter.value().value_or(QString()) : QString();
}

QVariantList FishingTripsScreenModel::years() const {
    QVariantList list;
    if (m_watch)
        for (int y : m_watch->years.value()) list.append(y);
    return list;
}

QStringList FishingTripsScreenModel::venueNames() const { return m_watch ? m_watch->venues.value() : QStringList(); }

QStringList FishingTripsScreenModel::speciesNames() const { return m_watch ? m_watch->species.value() : QStringList(); }

QVariant FishingTripsScreenModel::selectedDate() const {
    return m_selected ? QVariant(m_selected->toQDateTime()) : QVariant();
}

QVariant FishingTripsScreenModel::calendarTrips() const {
    return m_watch && m_watch->month ? toVariant(m_watch->month->value()) : QVariant();
}

// A picked day gives its date, otherwise the month's entries are counted: 0 gives "0 sessions this
// month", 1 gives "1 session this month".
QString FishingTripsScreenModel::listHeader() const {
    if (m_selected) return formatJournalDate(*m_selected, DateForm::yMMMEd);
    const int n = m_watch && m_watch->month ? int(m_watch->month->value().size()) : 0;
    return QString::number(n) + QStringLiteral(" session") + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" this month");
}

QString FishingTripsScreenModel::listEmptyText() const {
    if (m_calendarCards.count() > 0) return {};
    return m_selected ? QStringLiteral("No session on this day") : QStringLiteral("No sessions this month");
}

// The search query and the picked calendar day are not filters and stay as they are.
void FishingTripsScreenModel::clearAllFilters() {
    if (!m_watch) return;
    ProviderContainer& c = m_watch->container;
    c.notifier(tripSeasonFilterProvider).set(std::nullopt);
    c.notifier(tripMonthFilterProvider).set(std::nullopt);
    c.notifier(tripYearFilterProvider).set(std::nullopt);
    c.notifier(tripVenueFilterProvider).set(std::nullopt);
    c.notifier(tripSpeciesFilterProvider).set(std::nullopt);
    c.notifier(tripMethodFilterProvider).set(std::nullopt);
    c.notifier(tripWeatherFilterProvider).set(std::nullopt);
    c.notifier(tripStartDateFilterProvider).set(std::nullopt);
    c.notifier(tripEndDateFilterProvider).set(std::nullopt);
}

// Writes to the shared holder alone; the yearFilter and yearChip properties follow through the
// watch on that holder.
void FishingTripsScreenModel::setYearFilter(const QVariant& year) {
    if (!m_watch) return;
    std::optional<int> value;
    if (year.isValid() && !year.isNull()) value = year.toInt();
    m_watch->container.notifier(tripYearFilterProvider).set(value);
}

void FishingTripsScreenModel::setVenueFilter(const QVariant& venue) {
    if (m_watch) m_watch->container.notifier(tripVenueFilterProvider).set(textOf(venue));
}

void FishingTripsScreenModel::setSpeciesFilter(const QVariant& species) {
    if (m_watch) m_watch->container.notifier(tripSpeciesFilterProvider).set(textOf(species));
}

QVariant FishingTripsScreenModel::yearFilter() const {
    return m_watch && m_watch->yearFilter.value() ? QVariant(*m_watch->yearFilter.value()) : QVariant();
}

QVariant FishingTripsScreenModel::venueFilter() const {
    return m_watch ? variantOf(m_watch->venueFilter.value()) : QVariant();
}

QVariant FishingTripsScreenModel::speciesFilter() const {
    return m_watch ? variantOf(m_watch->speciesFilter.value()) : QVariant();
}

void FishingTripsScreenModel::showFilterSheet() { spawn(runFilterSheet(QPointer<FishingTripsScreenModel>(this)), kTag); }

void FishingTripsScreenModel::openGridTrip(int row) {
    if (const TripWithCatches* entry = m_grid.at(row)) openTripPage(*entry);
}

void FishingTripsScreenModel::openCalendarTrip(int row) {
    if (const TripWithCatches* entry = m_calendarCards.at(row)) openTripPage(*entry);
}

// Opens the first day without a venue and passes the whole such list along. The emptiness check is
// required before first().
void FishingTripsScreenModel::openNoVenueTrips() {
    if (!m_noVenue.isEmpty()) openTripPage(m_noVenue.first(), m_noVenue);
}

void FishingTripsScreenModel::openSpeciesStats() { openScreen(QStringLiteral("SpeciesStatsScreen")); }

// The day is made local before it is normalized, so it is the user's calendar day and can be
// looked up among the month's keys in refreshCalendar().
void FishingTripsScreenModel::calendarDaySelected(const QDateTime& day) {
    m_selected = normalizeDate(DateTime::fromQDateTime(day).toLocal());
    refresh();
}

// The picked day belonged to the month being left, so it is dropped. The order matters: the new
// year goes in first, watchMonth() subscribes with it, and refresh() then reads the new month.
void FishingTripsScreenModel::calendarYearChanged(int year) {
    m_year = year;
    m_selected.reset();
    watchMonth();
    refresh();
}

void FishingTripsScreenModel::calendarMonthChanged(int month) {
    // A month outside 1 to 12 is ignored entirely, so the picked day survives as well.
    if (month < 1 || month > 12) return;
    m_month = month;
    m_selected.reset();
    watchMonth();
    refresh();
}

// Unlike calendarDaySelected(), this also accepts "no day": null, undefined or an invalid date
// clears the pick and the list shows the whole month again.
void FishingTripsScreenModel::calendarSelectionChanged(const QVariant& day) {
    m_selected.reset();
    if (day.isValid() && !day.isNull() && day.toDateTime().isValid())
        m_selected = normalizeDate(DateTime::fromQDateTime(day.toDateTime()).toLocal());
    refresh();
}

void FishingTripsScreenModel::showAll() {
    m_selected.reset();
    refresh();
}

} // namespace tarnwick
