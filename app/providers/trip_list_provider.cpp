/*
 * Joins the trip and catch holders' records into one list of days, from which each month calendar
 * is then cut, so the calendars share a single join.
 */
#include "providers/trip_list_provider.h"

#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"

namespace tarnwick {

const Provider<TripListPtr> tripListProvider{[](Ref& ref) {
    const FishingTripList trips = ref.watch(fishingTripProvider);
    const CatchList catches = ref.watch(catchProvider);
    // Either holder's list may be null; it then counts as empty.
    return buildTripList(trips ? *trips : QList<FishingTripPtr>{}, catches ? *catches : QList<CatchPtr>{});
}};

const ProviderFamily<CalendarMonth, YearMonth> calendarTripsProvider{
    [](Ref& ref, const YearMonth& month) { return selectMonth(*ref.watch(tripListProvider), month); }};

} // namespace tarnwick
