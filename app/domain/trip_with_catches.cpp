#include "domain/trip_with_catches.h"

#include "utils/date_utils.h"

#include <algorithm>

namespace tarnwick {

TripListPtr buildTripList(const QList<FishingTripPtr>& trips, const QList<CatchPtr>& catches) {
    // Groups of catches per day, in the order their days first occur.
    QList<std::pair<DateTime, QList<CatchPtr>>> groups;
    QHash<DateTime, qsizetype> groupOfDay;
    groupOfDay.reserve(catches.size());
    for (const CatchPtr& item : catches) {
        const DateTime day = normalizeDate(item->date);
        auto it = groupOfDay.constFind(day);
        if (it == groupOfDay.constEnd()) {
            groupOfDay.insert(day, groups.size());
            groups.append({day, QList<CatchPtr>{item}});
        } else {
            groups[*it].second.append(item);
        }
    }

    QHash<DateTime, FishingTripPtr> tripOfDay;
    if (!groups.isEmpty()) {
        tripOfDay.reserve(trips.size());
        for (const FishingTripPtr& trip : trips) tripOfDay.insert(normalizeDate(trip->date), trip); // later wins
    }

    auto list = std::make_shared<TripList>();
    list->reserve(groups.size());
    for (auto& [day, dayCatches] : groups) {
        FishingTripPtr trip = tripOfDay.value(day);
        if (!trip) {
            trip = std::make_shared<FishingTrip>();
            trip->date = day;
            trip->latitude = dayCatches.first()->latitude;
            trip->longitude = dayCatches.first()->longitude;
        }
        list->append(TripWithCatches(std::move(trip), std::move(dayCatches)));
    }
    std::stable_sort(list->begin(), list->end(), [](const TripWithCatches& a, const TripWithCatches& b) {
        return a.trip()->date.compareTo(b.trip()->date) > 0;
    });
    return list;
}

void CalendarMonth::set(const DateTime& day, const TripWithCatches& entry) {
    auto it = m_index.constFind(day);
    if (it != m_index.constEnd()) {
        m_entries[*it].second = entry;
        return;
    }
    m_index.insert(day, m_entries.size());
    m_entries.append({day, entry});
}

const TripWithCatches* CalendarMonth::value(const DateTime& day) const {
    auto it = m_index.constFind(day);
    return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
}

CalendarMonth selectMonth(const TripList& trips, const YearMonth& month) {
    CalendarMonth calendar;
    for (const TripWithCatches& entry : trips) {
        const DateTime& date = entry.trip()->date;
        const DateTime local = date.toLocal();
        if (local.year() == month.year && local.month() == month.month) calendar.set(normalizeDate(date), entry);
    }
    return calendar;
}

} // namespace tarnwick
