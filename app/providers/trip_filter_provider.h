#pragma once
// The trips screen's filters: nine holders of one optional value each (none: off), kept in
// memory for the run; the filtered trip list and calendars; and the lists of choices, always
// taken from the whole trip list so a choice never disappears behind another filter.

#include "core/state/provider_container.h"
#include "core/time/date_time.h"
#include "domain/trip_filters.h"
#include "domain/trip_with_catches.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

extern const StateProvider<std::optional<QString>> tripSpeciesFilterProvider;
extern const StateProvider<std::optional<QString>> tripVenueFilterProvider;
extern const StateProvider<std::optional<int>> tripYearFilterProvider;
extern const StateProvider<std::optional<int>> tripMonthFilterProvider; // 1..12
extern const StateProvider<std::optional<QString>> tripMethodFilterProvider;
extern const StateProvider<std::optional<DateTime>> tripStartDateFilterProvider;
extern const StateProvider<std::optional<DateTime>> tripEndDateFilterProvider;
// Held but not applied: neither restricts the list nor counts as active.
extern const StateProvider<std::optional<Season>> tripSeasonFilterProvider;
extern const StateProvider<std::optional<WeatherGroup>> tripWeatherFilterProvider;

// filterTrips of the trip list; the trip list itself while no applied filter is set.
extern const Provider<TripListPtr> filteredTripListProvider;
// True when the month, year, venue, species, method, start- or end-date filter is set.
extern const Provider<bool> tripFilterActiveProvider;
// The month selection of the filtered list while a filter is active, else of the trip list.
extern const ProviderFamily<CalendarMonth, YearMonth> filteredCalendarTripsProvider;

extern const Provider<QStringList> tripSpeciesListProvider;
extern const Provider<QStringList> tripVenueNamesProvider;
extern const Provider<QList<int>> tripYearsProvider;

} // namespace tarnwick
