#pragma once
// The log as fishing days: each calendar day with catches paired with its stored trip (or one
// made up for the day), and the month calendar of such a list.

#include "core/time/date_time.h"
#include "models/catch.h"
#include "models/fishing_trip.h"

#include <QHash>
#include <QList>

#include <compare>
#include <memory>
#include <utility>

namespace tarnwick {

// A trip with the catches of its calendar day. Built only by buildTripList; the records are the
// holders' own, shared by reference.
class TripWithCatches {
public:
    TripWithCatches(FishingTripPtr trip, QList<CatchPtr> catches)
        : m_trip(std::move(trip)), m_catches(std::move(catches)) {}

    const FishingTripPtr& trip() const { return m_trip; }
    // In the order they stand in the catch holder's list; never empty.
    const QList<CatchPtr>& catches() const { return m_catches; }

private:
    FishingTripPtr m_trip;
    QList<CatchPtr> m_catches;
};

using TripList = QList<TripWithCatches>;
// Published lists are shared and compared by identity.
using TripListPtr = std::shared_ptr<const TripList>;

// One entry per calendar day that has a catch, newest first. A day without a stored trip gets a
// made-up one (id "", the day's midnight, the first catch's position); of two stored trips of one
// day the later in `trips` wins. Changes neither input.
TripListPtr buildTripList(const QList<FishingTripPtr>& trips, const QList<CatchPtr>& catches);

struct YearMonth {
    int year = 0;
    int month = 0; // 1..12
    auto operator<=>(const YearMonth&) const = default;
};

// The entries of one month keyed by their day's local midnight, in the order of the list they
// were taken from (newest first).
class CalendarMonth {
public:
    // Replaces the entry of a day already present in place, else appends.
    void set(const DateTime& day, const TripWithCatches& entry);

    const TripWithCatches* value(const DateTime& day) const;
    bool contains(const DateTime& day) const { return m_index.contains(day); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<std::pair<DateTime, TripWithCatches>>& entries() const { return m_entries; }

private:
    QList<std::pair<DateTime, TripWithCatches>> m_entries;
    QHash<DateTime, qsizetype> m_index;
};

// The entries whose trip date falls in the month (local year and month), keyed by day.
CalendarMonth selectMonth(const TripList& trips, const YearMonth& month);

} // namespace tarnwick
