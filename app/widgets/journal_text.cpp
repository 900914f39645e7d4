/*
 * Turns dates, catches and trips into the short texts, colours and grid measures that the
 * journal's views show. The functions keep no state apart from one shared locale, and missing
 * values lead to shorter or empty texts rather than errors.
 */
#include "widgets/journal_text.h"

#include "utils/units.h"
#include "utils/weather_codes.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <cmath>

namespace tarnwick {

namespace {

// Fixed to US English so that month names and AM/PM do not follow the device's language.
const QLocale& usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Relies on DateTime carrying fields over: for February 2024 it asks for 0 March, which is 29
// February, and for December it passes month 13.
int daysInMonth(int year, int month) {
    // The day before the 1st of the next month, by our own civil arithmetic (year 0 exists).
    return DateTime::utc(year, month + 1, 0).day();
}

} // namespace

QString formatCatchDate(const DateTime& date) {
    const QDateTime shown = date.toQDateTime();
    return usEnglish().toString(shown, QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ') + usEnglish().toString(shown, QStringLiteral("h:mm AP"));
}

QString formatJournalDate(const DateTime& date, DateForm form) {
    // QDate only carries the fields; the weekday comes from our own arithmetic, so year 0 and
    // years before 1 format like any other.
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int y = date.year();
    const int m = date.month();
    const int d = date.day();
    // Weekdays run from 1 (Monday) to 7 (Sunday), the array from 0.
    const QString weekday = QString::fromLatin1(kDays[date.weekday() - 1]);
    const QString shortMonth = usEnglish().monthName(m, QLocale::ShortFormat);
    switch (form) {
    case DateForm::yMMMEd: return QStringLiteral("%1, %2 %3, %4").arg(weekday, shortMonth).arg(d).arg(y);
    case DateForm::MMMEd: return QStringLiteral("%1, %2 %3").arg(weekday, shortMonth).arg(d);
    case DateForm::MMMd: return QStringLiteral("%1 %2").arg(shortMonth).arg(d);
    case DateForm::yMMMM: return QStringLiteral("%1 %2").arg(usEnglish().monthName(m, QLocale::LongFormat)).arg(y);
    case DateForm::MMM: return shortMonth;
    case DateForm::dMMM: return QStringLiteral("%1 %2").arg(d).arg(shortMonth);
    case DateForm::dMMMyyyy: return QStringLiteral("%1 %2 %3").arg(d).arg(shortMonth).arg(y);
    }
    return {};
}

int MonthGrid::dayAt(int row, int column) const {
    // In a month starting on Wednesday (3), row 0 column 2 gives 0 + 2 - 3 + 2 = 1, and column 1
    // gives 0, a blank. Numbers past the month's end become 0 too.
    const int d = 7 * row + column - firstWeekday + 2;
    return d < 1 || d > days ? 0 : d;
}

MonthGrid monthGrid(int year, int month) {
    MonthGrid grid;
    grid.firstWeekday = DateTime::utc(year, month, 1).weekday();
    grid.days = daysInMonth(year, month);
    // Leading blanks plus days, divided by 7 and rounded up. A month of 30 days starting on
    // Saturday (6) gives 41 / 7 = 5 rows; starting on Sunday (7) it gives 42 / 7 = 6.
    grid.rows = (grid.firstWeekday + grid.days - 1 + 6) / 7;
    return grid;
}

// Greens that darken with the count: up to 2, 3 or 4, and 5 or more.
QColor catchCountColor(int catches) {
    if (catches < 3) return QColor::fromRgba(0xFF81C784);
    if (catches < 5) return QColor::fromRgba(0xFF4CAF50);
    return QColor::fromRgba(0xFF388E3C);
}

DateTime mondayOfWeek(const DateTime& date) {
    const DateTime local = date.toLocal();
    // The day may fall below 1 and is carried into the month before: Thursday 2 May 2024 gives 2 -
    // 3 = -1, which is Monday 29 April.
    return DateTime::local(local.year(), local.month(), local.day() - (local.weekday() - 1));
}

QStringList firstDistinctSpecies(const QList<CatchPtr>& catches, int limit) {
    QStringList species;
    for (const CatchPtr& item : catches) {
        if (species.size() >= limit) break;
        if (item->species && !species.contains(*item->species)) species.append(*item->species);
    }
    return species;
}

QString leadingSpeciesLine(const QList<CatchPtr>& catches) {
    QStringList order;
    QHash<QString, int> counts;
    for (const CatchPtr& item : catches) {
        if (!item->species) continue;
        if (!counts.contains(*item->species)) order.append(*item->species);
        ++counts[*item->species];
    }
    // The sort has to be stable so that species with equal counts keep the order they first appear
    // in: roach, perch, perch, tench gives "perch(2), roach(1), tench(1)". Only the first three
    // are listed.
    std::stable_sort(order.begin(), order.end(),
                     [&counts](const QString& a, const QString& b) { return counts[a] > counts[b]; });
    QStringList parts;
    for (qsizetype i = 0; i < order.size() && i < 3; ++i)
        parts.append(QStringLiteral("%1(%2)").arg(order[i]).arg(counts[order[i]]));
    return parts.join(QStringLiteral(", "));
}

QString celsiusRangeText(std::optional<double> low, std::optional<double> high) {
    // One missing end drops the whole range.
    if (!low || !high) return {};
    // std::round rounds halves away from zero.
    return QStringLiteral("%1°-%2°").arg(qint64(std::round(*low))).arg(qint64(std::round(*high)));
}

// Built from the local day without zero padding, as in "trip_card_2024-5-3"; code that looks a
// card up has to use the same form.
QString tripCardKey(const DateTime& date) {
    const DateTime local = date.toLocal();
    return QStringLiteral("trip_card_%1-%2-%3").arg(local.year()).arg(local.month()).arg(local.day());
}

// A venue name that is set wins, even an empty one; otherwise the first two different species
// stand in, or nothing when no catch names one.
QString tripCardVenueLine(const TripWithCatches& entry) {
    if (entry.trip()->venueName) return *entry.trip()->venueName;
    return firstDistinctSpecies(entry.catches(), 2).join(QStringLiteral(", "));
}

QString tripCardWeatherLine(const TripWithCatches& entry, UnitSystem units) {
    const FishingTrip& trip = *entry.trip();
    // Unknown parts are left out before joining, so no stray spaces remain.
    QStringList parts;
    if (const auto icon = wmoCodeToIcon(trip.weatherCode)) parts.append(*icon);
    if (trip.conditions) parts.append(*trip.conditions);
    if (trip.temperatureLowCelsius && trip.temperatureHighCelsius)
        parts.append(formatTemperatureRange(units, *trip.temperatureLowCelsius, *trip.temperatureHighCelsius));
    return parts.join(QLatin1Char(' '));
}

} // namespace tarnwick
