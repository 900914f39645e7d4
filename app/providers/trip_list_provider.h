#pragma once
// The log as fishing days, and its month calendars, recomputed whenever the catch or trip list
// is published anew.

#include "core/state/provider_container.h"
#include "domain/trip_with_catches.h"

namespace tarnwick {

// buildTripList of the trip holder's and the catch holder's current lists.
extern const Provider<TripListPtr> tripListProvider;
// The days of one month of the trip list (newest first); one element per (year, month).
extern const ProviderFamily<CalendarMonth, YearMonth> calendarTripsProvider;

} // namespace tarnwick
