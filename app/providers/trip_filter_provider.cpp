/*
 * Nine independent holders feed one TripFilters value, which watchFilters builds afresh for each
 * caller. The filtered list hands that value to filterTrips, and the active flag asks it whether
 * it restricts anything. The calendar uses the flag to choose between the filtered and the whole
 * list, then cuts one month out of its choice.
 */
#include "providers/trip_filter_provider.h"

#include "providers/trip_list_provider.h"

namespace tarnwick {

const StateProvider<std::optional<QString>> tripSpeciesFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> tripVenueFilterProvider{std::nullopt};
const StateProvider<std::optional<int>> tripYearFilterProvider{std::nullopt};
const StateProvider<std::optional<int>> tripMonthFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> tripMethodFilterProvider{std::nullopt};
const StateProvider<std::optional<DateTime>> tripStartDateFilterProvider{std::nullopt};
const StateProvider<std::optional<DateTime>> tripEndDateFilterProvider{std::nullopt};
const StateProvider<std::optional<Season>> tripSeasonFilterProvider{std::nullopt};
const StateProvider<std::optional<WeatherGroup>> tripWeatherFilterProvider{std::nullopt};

namespace {

// Watches all nine holders; season and weather group stay none in the result.
TripFilters watchFilters(Ref& ref) {
    // The values are dropped here: these two calls only make the calling provider depend on the
    // holders.
    ref.watch(tripSeasonFilterProvider);
    ref.watch(tripWeatherFilterProvider);
    TripFilters filters;
    filters.month = ref.watch(tripMonthFilterProvider);
    filters.year = ref.watch(tripYearFilterProvider);
    filters.venueName = ref.watch(tripVenueFilterProvider);
    filters.species = ref.watch(tripSpeciesFilterProvider);
    filters.method = ref.watch(tripMethodFilterProvider);
    filters.startDate = ref.watch(tripStartDateFilterProvider);
    filters.endDate = ref.watch(tripEndDateFilterProvider);
    return filters;
}

} // namespace

const Provider<TripListPtr> filteredTripListProvider{[](Ref& ref) {
    const TripListPtr trips = ref.watch(tripListProvider);
    return filterTrips(trips, watchFilters(ref));
}};

// Asks the same TripFilters that the filtered list is built from, so a filter added to
// watchFilters reaches the list and this flag together.
const Provider<bool> tripFilterActiveProvider{[](Ref& ref) { return watchFilters(ref).restricts(); }};

const ProviderFamily<CalendarMonth, YearMonth> filteredCalendarTripsProvider{[](Ref& ref, const YearMonth& month) {
    // One branch is evaluated per run, so without an active filter the month is taken straight
    // from the trip list and the filtered list is not asked for. The flag is watched in both
    // cases, which brings the calendar back here to choose again when it flips.
    const TripListPtr trips = ref.watch(tripFilterActiveProvider) ? ref.watch(filteredTripListProvider)
                                                                  : ref.watch(tripListProvider);
    // The list is dereferenced untested, so both list providers must publish a non-null pointer.
    return selectMonth(*trips, month);
}};

const Provider<QStringList> tripSpeciesListProvider{
    [](Ref& ref) { return extractTripSpecies(*ref.watch(tripListProvider)); }};
const Provider<QStringList> tripVenueNamesProvider{
    [](Ref& ref) { return extractTripVenueNames(*ref.watch(tripListProvider)); }};
const Provider<QList<int>> tripYearsProvider{[](Ref& ref) { return extractTripYears(*ref.watch(tripListProvider)); }};

} // namespace tarnwick
