#pragma once
// Narrowing the trip list by date, year, month, venue, species and method, and the lists of
// choices the filter panel offers.

#include "core/time/date_time.h"
#include "domain/trip_with_catches.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// Kept by their filter holders for a later rule; no value restricts any list yet.
enum class Season { spring, summer, autumn, winter };
enum class WeatherGroup { clear, cloudy, wet, stormy };

// Each criterion is off when none.
struct TripFilters {
    std::optional<Season> season;
    std::optional<int> month;
    std::optional<int> year;
    std::optional<QString> venueName;
    std::optional<QString> species;
    std::optional<QString> method;
    std::optional<WeatherGroup> weatherGroup;
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate; // inclusive: the whole day that begins at endDate

    // True when a criterion that filterTrips applies is set (season and weather group do not count).
    bool restricts() const;
};

// The entries that pass, in input order; with no applied criterion set, `trips` itself.
TripListPtr filterTrips(const TripListPtr& trips, const TripFilters& filters);

// Choices from the whole list, distinct, ascending by UTF-16 code unit ("Zander" before "bream").
QStringList extractTripSpecies(const TripList& trips);
QStringList extractTripVenueNames(const TripList& trips);
QList<int> extractTripYears(const TripList& trips);

} // namespace tarnwick
