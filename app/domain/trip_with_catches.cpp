#include "domain/trip_with_catches.h"

#include "utils/date_utils.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

constexpr qint64 kUsPerDay = 86400LL * 1000000LL;
constexpr qint64 kUsPerSecond = 1000000LL;
// Spans of the offset cache are whole UTC weeks, split where the zone's offset changes.
constexpr qint64 kSpanSeconds = 7LL * 86400LL;

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a - 1) / b) - 1; }

// The system zone's offset at an instant, looked up once per stretch of constant offset: a
// rebuild of the trip list reduces every date to its day, and asking the zone for each of tens of
// thousands of dates was the better part of the rebuild. A stretch is a UTC week, cut at the one
// change of offset it holds (found by halving), so each answer equals the zone's own.
class OffsetCache {
public:
    int offsetAt(qint64 us) {
        const qint64 s = floorDiv(us, kUsPerSecond);
        if (m_last && s >= m_last->start && s < m_last->end) return m_last->offset;
        auto it = std::upper_bound(m_spans.begin(), m_spans.end(), s,
                                   [](qint64 value, const Span& span) { return value < span.start; });
        if (it != m_spans.begin() && s < std::prev(it)->end) {
            m_last = &*std::prev(it);
            return m_last->offset;
        }
        fill(floorDiv(s, kSpanSeconds) * kSpanSeconds);
        return offsetAt(us);
    }

private:
    struct Span {
        qint64 start; // seconds, inclusive
        qint64 end;   // seconds, exclusive
        int offset;
    };
    static int zoneOffset(qint64 s) { return DateTime::fromSecondsSinceEpoch(s).utcOffsetSeconds(); }

    void fill(qint64 weekStart) {
        const qint64 weekEnd = weekStart + kSpanSeconds;
        const int first = zoneOffset(weekStart);
        const int last = zoneOffset(weekEnd - 1);
        QList<Span> spans;
        if (first == last) {
            spans.append({weekStart, weekEnd, first});
        } else {
            // The first second with the later offset.
            qint64 lo = weekStart, hi = weekEnd - 1;
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                (zoneOffset(mid) == first ? lo : hi) = mid;
            }
            spans.append({weekStart, hi, first});
            spans.append({hi, weekEnd, last});
        }
        m_last = nullptr; // the insert may move the spans
        auto at = std::upper_bound(m_spans.begin(), m_spans.end(), weekStart,
                                   [](qint64 value, const Span& span) { return value < span.start; });
        m_spans.insert(at, spans.begin(), spans.end());
    }

    std::vector<Span> m_spans; // sorted by start, not overlapping
    const Span* m_last = nullptr;
};

// normalizeDate for many dates: the local midnight depends only on the date's wall-clock day, so
// it is worked out once per day; the day of a date comes from the cached offsets.
class DayKeys {
public:
    // The wall-clock day number of the date (days since 1970-01-01 as the date reckons them).
    qint64 dayNumber(const DateTime& date) {
        const int offset = date.isUtc() ? 0 : m_offsets.offsetAt(date.microsecondsSinceEpoch());
        return floorDiv(date.microsecondsSinceEpoch() + qint64(offset) * kUsPerSecond, kUsPerDay);
    }
    const DateTime& midnight(qint64 day, const DateTime& date) {
        auto it = m_midnights.constFind(day);
        if (it == m_midnights.constEnd()) it = m_midnights.insert(day, normalizeDate(date));
        return *it;
    }

private:
    OffsetCache m_offsets;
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
        const qint64 day = days.dayNumber(item->date);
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
        for (const FishingTripPtr& trip : trips) tripOfDay.insert(days.dayNumber(trip->date), trip); // later wins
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
