#pragma once
// Texts and rules the journal's pages share: dates in the en-US forms the pages use, the month
// grid of the fishing calendar, catch-count colours and the lines made from a day's catches.

#include "core/time/date_time.h"
#include "domain/trip_with_catches.h"
#include "models/catch.h"
#include "models/unit_system.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// Date forms of the journal pages, in English (United States).
enum class DateForm {
    yMMMEd, // "Sat, Mar 2, 2024"
    MMMEd,  // "Sat, Mar 2"
    MMMd,   // "Mar 7"
    yMMMM,  // "March 2025"
    MMM,    // "Mar"
    dMMM,   // "3 Mar"
    dMMMyyyy // "9 Mar 2025"
};
// The date's own fields (a local date by its local day) in the form.
QString formatJournalDate(const DateTime& date, DateForm form);
// "Mar 5, 2024 3:07 PM": a catch's date as the US English patterns yMMMd and jm write it.
QString formatCatchDate(const DateTime& date);

// The month grid: Monday first; `firstWeekday` is the weekday of the 1st (1 Monday .. 7 Sunday).
struct MonthGrid {
    int firstWeekday = 1;
    int days = 0;
    int rows = 0;
    // The day number at row r, column c, or 0 for a blank position.
    int dayAt(int row, int column) const;
};
MonthGrid monthGrid(int year, int month);

// 1-2 (any count below 3), 3-4 and 5 or more catches; opaque.
QColor catchCountColor(int catches);

// The Monday of the date's week as a local midnight, by calendar days (never 24-hour steps).
DateTime mondayOfWeek(const DateTime& date);

// The first `limit` distinct species of the catches, in the order they first occur.
QStringList firstDistinctSpecies(const QList<CatchPtr>& catches, int limit);
// The day's three leading species as "Pike(3), Perch(2), Roach(1)": most catches first, a tie in
// order of first appearance; catches without species left out. "" when none has a species.
QString leadingSpeciesLine(const QList<CatchPtr>& catches);
// Low and high rounded half away from zero in degrees Celsius ("8°-14°"); "" unless both are set.
QString celsiusRangeText(std::optional<double> low, std::optional<double> high);

// The grid card's lines of one fishing day.
QString tripCardKey(const DateTime& date);          // "trip_card_2024-3-7"
QString tripCardVenueLine(const TripWithCatches& entry);   // venue, else two species, else ""
QString tripCardWeatherLine(const TripWithCatches& entry, UnitSystem units);

} // namespace tarnwick
