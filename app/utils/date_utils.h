#pragma once
// The calendar day of a date: the key that ties catches, trips and calendar days together.

#include "core/time/date_time.h"

namespace tarnwick {

// Local midnight of the date's own calendar day (a UTC date by its UTC day).
DateTime normalizeDate(const DateTime& date);
// True when the date's year, month and day (as the date reckons them) are today's local ones.
bool isToday(const DateTime& date);

} // namespace tarnwick
