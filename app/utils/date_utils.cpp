/*
 * Works on the year, month and day fields as the given date reckons them, without converting its
 * zone first.
 */
#include "utils/date_utils.h"

namespace tarnwick {

DateTime normalizeDate(const DateTime& date) {
    return DateTime::local(date.year(), date.month(), date.day());
}

bool isToday(const DateTime& date) {
    const DateTime now = Clock::now().toLocal();
    return date.year() == now.year() && date.month() == now.month() && date.day() == now.day();
}

} // namespace tarnwick
