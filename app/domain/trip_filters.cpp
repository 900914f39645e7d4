/*
 * Narrows a list of fishing days to the entries that meet every criterion set, and collects the
 * distinct values such criteria can be picked from. filterTrips works out the end limit once,
 * tests each entry through passes and appends those that pass to a new list, leaving its input as
 * it was. The extract functions use a set to drop repeats and a list for the result, which they
 * sort last. Nothing is kept between calls.
 */
#include "domain/trip_filters.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

bool passes(const TripWithCatches& entry, const TripFilters& f, const std::optional<DateTime>& endLimit) {
    const DateTime& d = entry.trip()->date;
    if (f.startDate && d.isBefore(*f.startDate)) return false;
    // The limit is exclusive: an endDate of 10 May 00:00 makes it 11 May 00:00, so 23:59 on the
    // 10th passes and the limit itself does not.
    if (endLimit && !d.isBefore(*endLimit)) return false;
    // Read in local time, as extractTripYears does, so a year offered there finds its entries
    // here.
    if (f.month || f.year) {
        const DateTime local = d.toLocal();
        if (f.month && local.month() != *f.month) return false;
        if (f.year && local.year() != *f.year) return false;
    }
    // An entry without a venue name differs from any wanted name, so it fails.
    if (f.venueName && entry.trip()->venueName != f.venueName) return false;
    const auto anyCatch = [&entry](const std::optional<QString> Catch::*field, const QString& wanted) {
        return std::any_of(entry.catches().cbegin(), entry.catches().cend(),
                           [&](const CatchPtr& c) { return (*c).*field == wanted; });
    };
    if (f.species && !anyCatch(&Catch::species, *f.species)) return false;
    // Species and method may be met by different catches: a day with a pike on fly and a perch on
    // worm passes for perch and fly.
    if (f.method && !anyCatch(&Catch::method, *f.method)) return false;
    return true;
}

// A text field of every catch of every entry: distinct, non-empty, in first-occurrence order.
QStringList _extractCatchField(const TripList& trips, const std::optional<QString> Catch::*field) {
    QStringList values;
    QSet<QString> seen;
    for (const TripWithCatches& entry : trips) {
        for (const CatchPtr& item : entry.catches()) {
            const std::optional<QString>& value = (*item).*field;
            if (!value || value->isEmpty()) continue;
            if (!seen.contains(*value)) {
                seen.insert(*value);
                values.append(*value);
            }
        }
    }
    return values;
}

} // namespace

bool TripFilters::restricts() const {
    return month || year || venueName || species || method || startDate || endDate;
}

TripListPtr filterTrips(const TripListPtr& trips, const TripFilters& filters) {
    if (!filters.restricts() || !trips) return trips;
    // A fixed duration, not a calendar day: an endDate at midnight includes exactly that day.
    std::optional<DateTime> endLimit;
    if (filters.endDate) endLimit = filters.endDate->addSeconds(kSecondsPerDay);
    auto result = std::make_shared<TripList>();
    for (const TripWithCatches& entry : *trips) {
        if (passes(entry, filters, endLimit)) result->append(entry);
    }
    return result;
}

QStringList extractTripSpecies(const TripList& trips) {
    QStringList species = _extractCatchField(trips, &Catch::species);
    std::sort(species.begin(), species.end());
    return species;
}

QStringList extractTripVenueNames(const TripList& trips) {
    QStringList names;
    QSet<QString> seen;
    for (const TripWithCatches& entry : trips) {
        const std::optional<QString>& name = entry.trip()->venueName;
        if (!name || seen.contains(*name)) continue;
        seen.insert(*name);
        names.append(*name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QList<int> extractTripYears(const TripList& trips) {
    QSet<int> seen;
    QList<int> years;
    for (const TripWithCatches& entry : trips) {
        const int year = entry.trip()->date.toLocal().year();
        if (!seen.contains(year)) {
            seen.insert(year);
            years.append(year);
        }
    }
    std::sort(years.begin(), years.end());
    return years;
}

} // namespace tarnwick
