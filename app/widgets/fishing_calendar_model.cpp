/*
 * Turns the year, month, selection and trips it is given into month cells, week rows and totals,
 * computed afresh from the fields whenever they are read. The setters store an input and emit
 * `inputsChanged` then `shownChanged`; the connection made in the constructor answers the latter
 * by refilling the cell list. Navigation changes just the calendar's own month and reports the
 * selection it wants through `selectionChanged`: `m_selected` is written by `setSelectedDate`
 * alone, so the user has to hand the new day back.
 */
#include "widgets/fishing_calendar_model.h"

#include "core/async/async.h"
#include "utils/catch_labels.h"
#include "utils/date_utils.h"
#include "utils/weather_codes.h"
#include "widgets/calendar_month_handle.h"
#include "widgets/journal_text.h"
#include "widgets/month_year_picker.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

namespace tarnwick {

namespace {

// Monday first, because `weekRows` indexes it by the number of days since the week's Monday.
const char* const kDayLabels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

} // namespace

void CalendarCellListModel::setCells(const QVariantList& cells) {
    // A month with another number of rows (35 to 42 cells, say) or a switch to or from the week
    // view resets the model. With equal sizes the cells are compared one by one, so moving the
    // selection within the shown month signals just the day left and the day entered.
    if (cells.size() != m_cells.size()) {
        beginResetModel();
        m_cells = cells;
        endResetModel();
        return;
    }
    for (int row = 0; row < int(cells.size()); ++row) {
        if (cells[row] == m_cells[row]) continue;
        m_cells[row] = cells[row];
        emit dataChanged(index(row), index(row), {CellRole});
    }
}

QVariant CalendarCellListModel::data(const QModelIndex& index, int role) const {
    if (role != CellRole || index.row() < 0 || index.row() >= int(m_cells.size())) return {};
    return m_cells[index.row()];
}

// Starts on the current local month, which stays in force if `year` and `month` are never set. The
// cell list is a member as well as a child object: members are destroyed before the QObject base,
// so it has left the parent's children before the base deletes those.
FishingCalendarModel::FishingCalendarModel(QObject* parent) : QObject(parent), m_cellList(this) {
    const DateTime now = Clock::now().toLocal();
    m_year = m_ownYear = now.year();
    m_month = m_ownMonth = now.month();
    // Every input is set while the calendar is made; the cells are listed once it is complete.
    connect(this, &FishingCalendarModel::shownChanged, this, [this] {
        // The week view empties the list; returning to the month view then fills it again through
        // a reset.
        if (m_complete) m_cellList.setCells(m_weekView ? QVariantList{} : cells());
    });
}

void FishingCalendarModel::componentComplete() {
    m_ownYear = m_year;
    m_ownMonth = m_month;
    // Must be set before the signal below, whose handler lists no cells until the calendar is
    // complete. This is the first fill.
    m_complete = true;
    emit shownChanged();
}

void FishingCalendarModel::setYear(int year) {
    if (year == m_year) return;
    m_year = year;
    // Once complete, a new `year` no longer moves the calendar's own year: with navigation shown,
    // the grid stays where the user left it. `setMonth` does the same for the month.
    if (!m_complete) m_ownYear = year;
    emit inputsChanged();
    emit shownChanged();
}

void FishingCalendarModel::setMonth(int month) {
    // A month outside 1 to 12 is dropped without a signal, and the previous one stays.
    if (month == m_month || month < 1 || month > 12) return;
    m_month = month;
    if (!m_complete) m_ownMonth = month;
    emit inputsChanged();
    emit shownChanged();
}

void FishingCalendarModel::setShowNavigation(bool show) {
    if (show == m_showNavigation) return;
    m_showNavigation = show;
    // Hiding the navigation also returns to the month grid.
    if (!show) m_weekView = false;
    emit inputsChanged();
    emit shownChanged();
}

// Has no check for equal input: the shown state is signalled on each call, and `setCells` then
// filters out the cells that did not change. The variant is kept for the property's getter, while
// the lookups use `m_trips`, which they test for null.
void FishingCalendarModel::setTripsByDay(const QVariant& trips) {
    m_tripsVariant = trips;
    m_trips = calendarMonthOf(trips);
    emit inputsChanged();
    emit shownChanged();
}

QVariant FishingCalendarModel::selectedDate() const {
    return m_selected ? QVariant(m_selected->toQDateTime()) : QVariant();
}

// An invalid or null variant, or one that gives no valid date, clears the selection.
void FishingCalendarModel::setSelectedDate(const QVariant& day) {
    std::optional<DateTime> next;
    if (day.isValid() && !day.isNull()) {
        const QDateTime value = day.toDateTime();
        if (value.isValid()) next = DateTime::fromQDateTime(value).toLocal();
    }
    // Equal means both unset or both holding the same moment; `!next` comes first so that neither
    // optional is dereferenced when empty.
    if (next.has_value() == m_selected.has_value() && (!next || *next == *m_selected)) return;
    m_selected = next;
    emit inputsChanged();
    emit shownChanged();
}

// The day is normalized first because the trips are keyed by local midnight; a time of day left in
// would miss the entry. Null when no trips are set.
const TripWithCatches* FishingCalendarModel::tripOn(const DateTime& day) const {
    return m_trips ? m_trips->value(normalizeDate(day)) : nullptr;
}

// The result may lie in the month before: with no selection and June 2024 shown, the 1st is a
// Saturday and the week starts on 27 May.
DateTime FishingCalendarModel::currentWeekStart() const {
    return mondayOfWeek(m_selected ? *m_selected : DateTime::local(activeYear(), activeMonth(), 1));
}

QString FishingCalendarModel::title() const {
    if (!m_weekView) return formatJournalDate(DateTime::local(activeYear(), activeMonth(), 1), DateForm::yMMMM);
    const DateTime monday = currentWeekStart();
    // The year stands at the end only, even when the week spans two: "30 Dec - 5 Jan 2025".
    return formatJournalDate(monday, DateForm::dMMM) + QStringLiteral(" - ") +
           formatJournalDate(monday.addDays(6), DateForm::dMMMyyyy);
}

int FishingCalendarModel::rows() const { return monthGrid(activeYear(), activeMonth()).rows; }

// Lists the grid row by row. A blank position has just "day" with 0, and the keys about catches,
// venue and weather exist only on days with a trip, so a reader has to test "day" and "hasTrip"
// first.
QVariantList FishingCalendarModel::cells() const {
    const int y = activeYear();
    const int m = activeMonth();
    const MonthGrid grid = monthGrid(y, m);
    QVariantList cells;
    cells.reserve(grid.rows * 7);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            QVariantMap cell;
            const int d = grid.dayAt(r, c);
            cell.insert(QStringLiteral("day"), d);
            if (d > 0) {
                const DateTime date = DateTime::local(y, m, d);
                const TripWithCatches* trip = tripOn(date);
                // Compares the date fields, so a selection with a time of day still marks its
                // cell.
                const bool selected = m_selected && m_selected->year() == y && m_selected->month() == m &&
                                      m_selected->day() == d;
                cell.insert(QStringLiteral("date"), date.toQDateTime());
                cell.insert(QStringLiteral("selected"), selected);
                cell.insert(QStringLiteral("today"), isToday(date));
                cell.insert(QStringLiteral("hasTrip"), trip != nullptr);
                if (trip) {
                    const int count = int(trip->catches().size());
                    cell.insert(QStringLiteral("catches"), count);
                    // The catch count picks the colour and the selection its opacity: 180 of 255
                    // when selected, else 100.
                    cell.insert(QStringLiteral("color"), withAlpha(catchCountColor(count), selected ? 180 : 100));
                    const auto& venue = trip->trip()->venueName;
                    cell.insert(QStringLiteral("initial"),
                                venue && !venue->isEmpty() ? venue->left(1).toUpper() : QString());
                    cell.insert(QStringLiteral("weatherIcon"), wmoCodeToIcon(trip->trip()->weatherCode).value_or(QString()));
                }
            }
            cells.append(cell);
        }
    }
    return cells;
}

QVariantList FishingCalendarModel::weekRows() const {
    QVariantList rows;
    if (!m_weekView) return rows;
    const DateTime monday = currentWeekStart();
    for (int i = 0; i < 7; ++i) {
        // Calendar days, not 24-hour steps: a clock change must not shift a row onto the day before.
        const DateTime day = monday.addDays(i);
        const TripWithCatches* trip = tripOn(day);
        QVariantMap row;
        row.insert(QStringLiteral("date"), normalizeDate(day).toQDateTime());
        row.insert(QStringLiteral("dayLabel"), QString::fromLatin1(kDayLabels[i]));
        row.insert(QStringLiteral("dayNumber"), day.day());
        // Both sides are cut to midnight, since the selection may carry a time of day.
        row.insert(QStringLiteral("selected"), m_selected && normalizeDate(day) == normalizeDate(*m_selected));
        row.insert(QStringLiteral("today"), isToday(day));
        row.insert(QStringLiteral("hasTrip"), trip != nullptr);
        if (trip) {
            const FishingTrip& t = *trip->trip();
            row.insert(QStringLiteral("venue"), t.venueName ? *t.venueName : QStringLiteral("Unknown venue"));
            row.insert(QStringLiteral("weatherIcon"), wmoCodeToIcon(t.weatherCode).value_or(QString()));
            row.insert(QStringLiteral("range"), celsiusRangeText(t.temperatureLowCelsius, t.temperatureHighCelsius));
            row.insert(QStringLiteral("species"), leadingSpeciesLine(trip->catches()));
            row.insert(QStringLiteral("catchLabel"), catchCountLabel(int(trip->catches().size())));
        }
        rows.append(row);
    }
    return rows;
}

int FishingCalendarModel::sessions() const { return m_trips ? int(m_trips->size()) : 0; }

int FishingCalendarModel::catches() const {
    int total = 0;
    if (m_trips)
        for (const auto& [day, entry] : m_trips->entries()) total += int(entry.catches().size());
    return total;
}

// Names are compared as exact text, and catches without a species are not counted.
int FishingCalendarModel::species() const {
    QSet<QString> names;
    if (m_trips)
        for (const auto& [day, entry] : m_trips->entries())
            for (const CatchPtr& item : entry.catches())
                if (item->species) names.insert(*item->species);
    return int(names.size());
}

void FishingCalendarModel::previous() { m_weekView ? moveWeek(-1) : moveMonth(-1); }

void FishingCalendarModel::next() { m_weekView ? moveWeek(1) : moveMonth(1); }

// Expects a step of -1 or 1, as it wraps once at most: January 2024 with -1 gives month 0, which
// becomes December 2023. The year is signalled only when it changed, and the null selection asks
// the user to clear the chosen day.
void FishingCalendarModel::moveMonth(int delta) {
    const int before = m_ownYear;
    m_ownMonth += delta;
    if (m_ownMonth < 1) {
        m_ownMonth = 12;
        --m_ownYear;
    } else if (m_ownMonth > 12) {
        m_ownMonth = 1;
        ++m_ownYear;
    }
    emit shownChanged();
    if (m_ownYear != before) emit calendarYearChanged(m_ownYear);
    emit calendarMonthChanged(m_ownMonth);
    emit selectionChanged(QVariant());
}

// Proposes the Monday of the neighbouring week as the new selection, and that Monday decides the
// month: from 23 December 2024 a step forward gives 30 December, so the month stays December. With
// a day selected, the shown week moves only once the new one comes back through `selectedDate`.
void FishingCalendarModel::moveWeek(int delta) {
    const DateTime target = currentWeekStart().addDays(7 * delta);
    moveTo(target.year(), target.month(), target);
}

void FishingCalendarModel::goToToday() {
    const DateTime now = Clock::now().toLocal();
    moveTo(now.year(), now.month(), std::nullopt);
}

void FishingCalendarModel::pickMonth(int year, int month) {
    if (month < 1 || month > 12) return;
    moveTo(year, month, std::nullopt);
}

// Both fields are stored before the first signal, so listeners never see a new year with the old
// month. Unlike `moveMonth`, it signals the year and month even when they are unchanged.
void FishingCalendarModel::moveTo(int year, int month, std::optional<DateTime> selection) {
    m_ownYear = year;
    m_ownMonth = month;
    emit shownChanged();
    emit calendarYearChanged(year);
    emit calendarMonthChanged(month);
    emit selectionChanged(selection ? QVariant(selection->toQDateTime()) : QVariant());
}

void FishingCalendarModel::toggleView() {
    m_weekView = !m_weekView;
    emit shownChanged();
}

void FishingCalendarModel::tapDay(const QDateTime& day) {
    // Sent as local midnight, the form the trips are keyed by, whatever time the tapped value
    // carried.
    emit daySelected(normalizeDate(DateTime::fromQDateTime(day).toLocal()).toQDateTime());
}

void FishingCalendarModel::openPicker() {
    if (m_weekView) return;
    // The picker runs on after this method returns and the calendar may be destroyed meanwhile;
    // the guarded pointer then turns a late choice into a no-op.
    QPointer<FishingCalendarModel> self(this);
    auto chosen = [self](int year, int month) {
        if (self) self->pickMonth(year, month);
    };
    spawn(showMonthYearPicker(activeMonth(), activeYear(), chosen), QStringLiteral("FishingCalendar"));
}

} // namespace tarnwick
