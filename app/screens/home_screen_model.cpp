/*
 * Supplies the home screen with its figures, its best and recent cards, and a small month
 * calendar. Provider callbacks go to HomeScreenModel::refresh(), which emits changed() at once so
 * the counts are read anew, and puts the costlier card lists off to a single zero-delay timer. The
 * card lists are refilled from the watched values, and opening a card looks its row up in those
 * lists. The calendar section is a separate model with its own watch, replaced whenever the month
 * changes. Without an application container both models stay usable and show zeros or empty
 * values.
 */
#include "home_screen_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "providers/sync_provider.h"
#include "providers/trip_list_provider.h"
#include "ui/window_services.h"
#include "utils/date_utils.h"
#include "utils/log.h"
#include "utils/units.h"
#include "widgets/calendar_month_handle.h"
#include "widgets/journal_links.h"
#include "widgets/journal_text.h"
#include "window_import_page.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("HomeScreen");

} // namespace

// Species with neither a heaviest nor a longest catch are left out. The rest go heaviest first,
// and one without a weight counts as 0.0: carp at 9000 g, pike at 5000 g and a perch with just a
// length come out in that order. Ties keep the order of entries().
QList<std::pair<QString, PersonalBest>> sortedPersonalBests(const PersonalBests& bests) {
    QList<std::pair<QString, PersonalBest>> shown;
    for (const auto& entry : bests.entries())
        if (entry.second.heaviest || entry.second.longest) shown.append(entry);
    const auto weight = [](const PersonalBest& best) {
        return best.heaviest && best.heaviest->weightGrams ? *best.heaviest->weightGrams : 0.0;
    };
    std::stable_sort(shown.begin(), shown.end(), [&weight](const auto& a, const auto& b) {
        return weight(a.second) > weight(b.second);
    });
    return shown;
}

QString pendingBannerTitle(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
           QStringLiteral(" need attention");
}

// Names are compared exactly, so "Lake" and "lake" count as two venues; days without a venue add
// nothing.
int distinctVenueCount(const TripList& days) {
    QSet<QString> names;
    for (const TripWithCatches& day : days)
        if (day.trip()->venueName) names.insert(*day.trip()->venueName);
    return int(names.size());
}

void PersonalBestListModel::setEntries(QList<std::pair<QString, PersonalBest>> entries, UnitSystem units) {
    // Taken before the entries are replaced, as count() would otherwise give the new size on both
    // sides of the comparison below.
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    // Set inside the reset because the weight and length texts depend on it: a change of units
    // alone must make views read the rows again.
    m_units = units;
    endResetModel();
    if (count() != before) emit countChanged();
}

// The pointer leads into m_entries, so it must not be kept beyond the next setEntries().
const std::pair<QString, PersonalBest>* PersonalBestListModel::at(int row) const {
    return row >= 0 && row < count() ? &m_entries[row] : nullptr;
}

QVariant PersonalBestListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, which at() answers with null, so no separate validity check is
    // needed.
    const auto* entry = at(index.row());
    if (!entry) return {};
    const PersonalBest& best = entry->second;
    switch (role) {
    case SpeciesRole: return entry->first;
    // The heaviest catch gives the cover, the longest stands in when there is none;
    // openPersonalBest() picks by the same rule, so the gallery gets the catch whose photo the
    // card shows.
    case CoverUrlRole: return catchPhotoUrl(best.heaviest ? best.heaviest : best.longest);
    case WeightTextRole:
        return best.heaviest && best.heaviest->weightGrams ? formatWeight(m_units, *best.heaviest->weightGrams) : QString();
    case LengthTextRole:
        return best.longest && best.longest->lengthMm ? formatLength(m_units, *best.longest->lengthMm) : QString();
    default: return {};
    }
}

QHash<int, QByteArray> PersonalBestListModel::roleNames() const {
    return {{SpeciesRole, "species"}, {CoverUrlRole, "coverUrl"}, {WeightTextRole, "weightText"},
            {LengthTextRole, "lengthText"}};
}

// The captured owner pointer holds because the model owns the Watch. Until the constructor has
// stored it, m_watch is null and a callback would merely emit changed().
struct HomeScreenModel::Watch {
    ProviderContainer& container;
    // The trip list first: it reads the trips before the catches, so the smaller load comes first
    // and the list is made over both once the catches arrive, not over the catches alone.
    WatchedValue<TripListPtr> trips;
    WatchedValue<CatchList> catches;
    WatchedValue<PersonalBestsPtr> bests;
    WatchedValue<int> pending;
    WatchedValue<UnitSystem> units;
    Watch(ProviderContainer& c, HomeScreenModel* owner)
        : container(c),
          trips(c, tripListProvider, [owner] { owner->refresh(); }),
          catches(c, catchProvider, [owner] { owner->refresh(); }),
          bests(c, pbBySpeciesProvider, [owner] { owner->refresh(); }),
          pending(c, pendingPhotoCountProvider, [owner] { owner->refresh(); }),
          units(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                [owner] { owner->refresh(); }) {}
};

HomeScreenModel::HomeScreenModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
    // Called directly rather than through refresh(), so the cards are filled from the current
    // values without waiting for the timer.
    refreshCards();
}

HomeScreenModel::~HomeScreenModel() = default;

void HomeScreenModel::refresh() {
    // The figures follow at once, the cards once the work queued so far is done: the journal
    // loads its trips and its catches in turns of their own, and the cards are then made once
    // over both instead of once per load.
    if (m_watch && !m_cardsPending) {
        m_cardsPending = true;
        // Three callbacks in one turn emit changed() three times but start one timer. Passing this
        // as the context cancels the call if the model is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so a change arriving while the cards are being made
            // schedules another pass instead of being lost.
            m_cardsPending = false;
            refreshCards();
        });
    }
    emit changed();
}

void HomeScreenModel::refreshCards() {
    if (m_watch) {
        // The catches change before the bests made from them: the best cards are made again only
        // when what they show changed.
        const PersonalBestsPtr& bests = m_watch->bests.value();
        const UnitSystem units = m_watch->units.value();
        // An unset m_bestsShown forces the first fill, even if the bests are null. After that the
        // pointer and the units decide, so a new trip list alone does not reset the best cards.
        if (!m_bestsShown || bests != *m_bestsShown || units != m_unitsShown) {
            m_bests.setEntries(bests ? sortedPersonalBests(*bests) : QList<std::pair<QString, PersonalBest>>{}, units);
            m_bestsShown = bests;
            m_unitsShown = units;
        }
        m_recent.setEntries(m_watch->trips.value(), 5);
    }
}

int HomeScreenModel::catchCount() const {
    return m_watch && m_watch->catches.value() ? int(m_watch->catches.value()->size()) : 0;
}

// Counts all species in the bests, including those sortedPersonalBests() leaves out, so it can
// exceed the number of best cards.
int HomeScreenModel::speciesCount() const {
    return m_watch && m_watch->bests.value() ? int(m_watch->bests.value()->size()) : 0;
}

int HomeScreenModel::sessionCount() const { return m_watch ? int(m_watch->trips.value()->size()) : 0; }

int HomeScreenModel::venueCount() const {
    if (!m_watch) return 0;
    // Read on every change of any figure: counted once per trip list.
    const TripListPtr& trips = m_watch->trips.value();
    if (trips != m_venuesCountedFrom) {
        m_venuesCountedFrom = trips;
        m_venueCount = distinctVenueCount(*trips);
    }
    return m_venueCount;
}

int HomeScreenModel::pendingCount() const { return m_watch ? m_watch->pending.value() : 0; }

void HomeScreenModel::addCatch() {
    if (!m_watch) return;
    spawn(runPhotoImport(std::make_shared<WindowImportPage>(this), kTag), kTag);
}

void HomeScreenModel::openSettings() { openScreen(QStringLiteral("SettingsScreen")); }

void HomeScreenModel::openPendingPhotos() { openScreen(QStringLiteral("PendingPhotosScreen")); }

void HomeScreenModel::openSpeciesStats() { openScreen(QStringLiteral("SpeciesStatsScreen")); }

void HomeScreenModel::seeAllTrips() {
    if (m_watch) m_watch->container.notifier(navigationIndexProvider).set(1);
}

void HomeScreenModel::openRecentTrip(int row) {
    if (const TripWithCatches* entry = m_recent.at(row)) openTripPage(*entry);
}

// The row refers to the sorted list in m_bests, not to the order of the provider's bests.
void HomeScreenModel::openPersonalBest(int row) {
    const auto* entry = m_bests.at(row);
    if (!entry || !m_watch) return;
    const CatchPtr cover = entry->second.heaviest ? entry->second.heaviest : entry->second.longest;
    if (!cover) return;
    openSpeciesGallery(m_watch->container, entry->first, cover);
}

struct MiniCalendarSectionModel::Watch {
    ProviderContainer& container;
    // Null until watchMonth() has run, then replaced for each month shown.
    std::unique_ptr<WatchedValue<CalendarMonth>> month;
    explicit Watch(ProviderContainer& c) : container(c) {}
};

MiniCalendarSectionModel::MiniCalendarSectionModel(QObject* parent) : QObject(parent) {
    const DateTime now = Clock::now().toLocal();
    m_year = now.year();
    m_month = now.month();
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container);
    watchMonth();
}

MiniCalendarSectionModel::~MiniCalendarSectionModel() = default;

// Subscribes to the month in m_year and m_month. The closing changed() is emitted even without a
// watch, because the title follows the month alone.
void MiniCalendarSectionModel::watchMonth() {
    if (m_watch) {
        m_watch->month.reset();
        m_watch->month = std::make_unique<WatchedValue<CalendarMonth>>(
            m_watch->container, calendarTripsProvider(YearMonth{m_year, m_month}), [this] { emit changed(); });
    }
    emit changed();
}

QString MiniCalendarSectionModel::title() const {
    return formatJournalDate(DateTime::local(m_year, m_month, 1), DateForm::yMMMM);
}

QVariant MiniCalendarSectionModel::trips() const {
    return m_watch && m_watch->month ? toVariant(m_watch->month->value()) : QVariant();
}

// Stepping back from January 2024 makes the month 0, which becomes December 2023; both fields are
// settled before watchMonth() uses them as the key.
void MiniCalendarSectionModel::prevMonth() {
    if (--m_month == 0) {
        m_month = 12;
        --m_year;
    }
    watchMonth();
}

// The mirror case: December 2023 becomes month 13 and then January 2024.
void MiniCalendarSectionModel::nextMonth() {
    if (++m_month == 13) {
        m_month = 1;
        ++m_year;
    }
    watchMonth();
}

// Returns whether a trip page was opened, so the caller can tell a day without an entry. The day
// is made local and normalized to match the keys of the watched month; a day outside that month's
// entries gives false.
bool MiniCalendarSectionModel::openDay(const QDateTime& day) {
    if (!m_watch || !m_watch->month) return false;
    const TripWithCatches* entry = m_watch->month->value().value(normalizeDate(DateTime::fromQDateTime(day).toLocal()));
    if (!entry) return false;
    openTripPage(*entry);
    return true;
}

} // namespace tarnwick
