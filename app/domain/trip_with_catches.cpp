#include "domain/trip_with_catches.h"

#include "utils/date_utils.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr qint64 kUsPerDay = 86400LL * 1000000LL;

// normalizeDate for many dates: the local midnight depends only on the date's wall-clock day, so
// it is worked out once per day; each date costs one offset lookup.
class DayKeys {
public:
    // The wall-clock day number of the date (days since 1970-01-01 as the date reckons them).
    static qint64 dayNumber(const DateTime& date) {
        const qint64 wall = date.microsecondsSinceEpoch() + qint64(date.utcOffsetSeconds()) * 1000000LL;
        return wall >= 0 ? wall / kUsPerDay : -((-wall - 1) / kUsPerDay) - 1;
    }
    const DateTime& midnight(qint64 day, const DateTime& date) {
        auto it = m_midnights.constFind(day);
        if (it == m_midnights.constEnd()) it = m_midnights.insert(day, normalizeDate(date));
        return *it;
    }

private:
    QHash<qint64, DateTime> m_midnights;
};

} // namespace

TripListPtr buildTripList(const QList<FishingTripPtr>& trips, const QList<CatchPtr>& catches) {
    DayKeys days;
    // Groups of catches per day, in the order their days first occur.
    struct Group {
        qint64 day;
        QList<CatchPtr> catches;
    };
    QList<Group> groups;
    QHash<qint64, qsizetype> groupOfDay;
    groupOfDay.reserve(catches.size());
    for (const CatchPtr& item : catches) {
        const qint64 day = DayKeys::dayNumber(item->date);
        auto it = groupOfDay.constFind(day);
        if (it == groupOfDay.constEnd()) {
            groupOfDay.insert(day, groups.size());
            groups.append({day, QList<CatchPtr>{item}});
        } else {
            groups[*it].catches.append(item);
        }
    }

    QHash<qint64, FishingTripPtr> tripOfDay;
    if (!groups.isEmpty()) {
        tripOfDay.reserve(trips.size());
        for (const FishingTripPtr& trip : trips) tripOfDay.insert(DayKeys::dayNumber(trip->date), trip); // later wins
    }

    auto list = std::make_shared<TripList>();
    list->reserve(groups.size());
    for (Group& group : groups) {
        FishingTripPtr trip = tripOfDay.value(group.day);
        if (!trip) {
            const Catch& first = *group.catches.first();
            trip = std::make_shared<FishingTrip>();
            trip->date = days.midnight(group.day, first.date);
            trip->latitude = first.latitude;
            trip->longitude = first.longitude;
        }
        list->append(TripWithCatches(std::move(trip), std::move(group.catches)));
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
