#pragma once
// Date-times in SQL are whole seconds since the Unix epoch (the milliseconds divided by 1000,
// truncated toward zero) and read back as local date-times.

#include "core/time/date_time.h"

namespace tarnwick {

inline qint64 sqlSecondsFromDateTime(const DateTime& value) {
    return value.secondsSinceEpochTruncated();
}

inline DateTime sqlDateTimeFromSeconds(qint64 seconds) {
    // The range check comes before any scaling: a hostile column must not wrap around into range.
    return DateTime::fromSecondsSinceEpoch(seconds, DateTime::Kind::Local);
}

} // namespace tarnwick
