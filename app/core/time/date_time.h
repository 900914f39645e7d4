#pragma once
// A point in time with microsecond precision and a kind (local or UTC), with civil arithmetic of
// our own: every field carries over (month 13 is January of the next year, day 0 is the last day
// of the previous month) and year 0 exists. Convert to QDateTime only at the view edge.

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <compare>
#include <functional>
#include <optional>

namespace tarnwick {

class DateTime {
public:
    enum class Kind { Local, Utc };

    // The Unix epoch as a local time.
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 us, Kind kind = Kind::Local);
    static DateTime fromMillisecondsSinceEpoch(qint64 ms, Kind kind = Kind::Local);
    static DateTime fromSecondsSinceEpoch(qint64 s, Kind kind = Kind::Local);

    // Civil constructors; out-of-range fields carry over into the next larger field.
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

    // "Now" through the Clock seam, as a local time.
    static DateTime now();

    qint64 microsecondsSinceEpoch() const { return m_us; }
    qint64 millisecondsSinceEpoch() const; // floor
    qint64 secondsSinceEpochTruncated() const; // milliseconds / 1000, truncated toward zero
    Kind kind() const { return m_kind; }
    bool isUtc() const { return m_kind == Kind::Utc; }

    DateTime toLocal() const;
    DateTime toUtc() const;

    // Fields in this value's own kind (local fields use the system time zone).
    int year() const;
    int month() const;      // 1..12
    int day() const;        // 1..31
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const;    // 1 = Monday .. 7 = Sunday
    // Offset of this instant from UTC in seconds (0 for UTC values).
    int utcOffsetSeconds() const;

    // Exact duration arithmetic.
    DateTime addMicroseconds(qint64 us) const;
    DateTime addMilliseconds(qint64 ms) const { return addMicroseconds(ms * 1000); }
    DateTime addSeconds(qint64 s) const { return addMicroseconds(s * 1000000); }
    // Calendar arithmetic: the same wall-clock time on another day (never +24 h: daylight saving).
    DateTime addDays(int days) const;
    DateTime addMonths(int months) const;

    // Difference in microseconds (this - other).
    qint64 microsecondsSince(const DateTime& other) const { return m_us - other.m_us; }

    bool isBefore(const DateTime& o) const { return m_us < o.m_us; }
    bool isAfter(const DateTime& o) const { return m_us > o.m_us; }
    bool isAtSameMomentAs(const DateTime& o) const { return m_us == o.m_us; }
    // Chronological order of the instants (kind ignored).
    int compareTo(const DateTime& o) const { return m_us < o.m_us ? -1 : (m_us > o.m_us ? 1 : 0); }

    // Equal when the instant and the kind are equal.
    bool operator==(const DateTime& o) const { return m_us == o.m_us && m_kind == o.m_kind; }

    // ISO-8601 as the records' JSON writes it ("Z" only for UTC).
    QString toIso8601String() const;
    // The default text form, as log entries show a date: "2024-05-17 06:30:00.000" (three more
    // digits when the microseconds are not zero, "Z" at the end for UTC).
    QString toString() const;
    // Accepts "T" or a blank, optional seconds and fraction, "Z" or +-hh[:mm]; a text without a
    // zone is local. Throws FormatError.
    static DateTime parse(const QString& text);
    static std::optional<DateTime> tryParse(const QString& text);

    QDateTime toQDateTime() const;
    static DateTime fromQDateTime(const QDateTime& dt);

private:
    DateTime(qint64 us, Kind kind) : m_us(us), m_kind(kind) {}
    qint64 m_us = 0;
    Kind m_kind = Kind::Local;
};

// Hash over the instant and the kind, matching operator==.
inline size_t qHash(const DateTime& dt, size_t seed = 0) noexcept {
    return ::qHash(dt.microsecondsSinceEpoch(), seed) ^ static_cast<size_t>(dt.isUtc());
}

// The seam for "now": tests fix it, production reads the system clock.
class Clock {
public:
    static DateTime now();
    static void setNowForTesting(std::function<DateTime()> now);
    static void reset();
};

} // namespace tarnwick
