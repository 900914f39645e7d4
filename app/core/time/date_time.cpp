/*
 * Turns calendar fields and ISO-8601 text into instants and back. A value is a count of
 * microseconds since 1970-01-01 UTC plus a kind, which decides whether its fields are read in UTC
 * or in the system zone. Fields go in through wallMicroseconds, which carries and range-checks
 * them, and for local times on through localWallToInstant; they come out through wallOf and
 * fieldsOf. Clock supplies the current time, from the system clock or from a replacement function
 * shared by the whole process.
 */
#include "core/time/date_time.h"

#include "exceptions/exceptions.h"

#include <QRegularExpression>

#include <chrono>
#include <ctime>
#include <mutex>

namespace tarnwick {

namespace {

constexpr qint64 kUsPerMs = 1000;
constexpr qint64 kUsPerSecond = 1000000;
constexpr qint64 kUsPerMinute = 60 * kUsPerSecond;
constexpr qint64 kUsPerHour = 60 * kUsPerMinute;
constexpr qint64 kUsPerDay = 24 * kUsPerHour;
// About 273,790 years either side of 1970: far beyond any real date, and safe from overflow.
constexpr qint64 kMaxDays = 100000000;

// Rounds toward minus infinity, where C++ division rounds toward zero, so that times before 1970
// split properly: floorDiv(-1, 1000) is -1 and floorMod(-1, 1000) is 999. With a positive divisor
// floorMod is never negative.
constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Proleptic Gregorian day numbers (day 0 = 1970-01-01); year 0 exists.
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // Years are counted from March here, which puts the leap day last; January and February belong
    // to the year before. For 1970-01-01 that gives y 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

// Inverse of daysFromCivil, with the same March-based years and 400-year eras of 146097 days. Day
// 11017 becomes 730485, so era 5 and doe 0, which is 2000-03-01.
constexpr Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. The last term matters only on
    // an era's final day, 29 February: doe 146096 gives 145999 / 365 = 399, where leaving it out
    // would give year 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), static_cast<int>(m), static_cast<int>(d)};
}

bool isLeapYear(qint64 y) { return floorMod(y, 4) == 0 && (floorMod(y, 100) != 0 || floorMod(y, 400) == 0); }

// The month must be 1 to 12, as it indexes the table; tryParse checks it before calling.
int daysInMonth(qint64 y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Wall-clock microseconds (the civil fields read as if they were UTC), every field carrying over.
qint64 wallMicroseconds(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                        qint64 millisecond, qint64 microsecond) {
    // Months carry into years from either side: month 14 of 2023 is February 2024, and month 0 is
    // December of the year before.
    const qint64 m0 = month - 1;
    year += floorDiv(m0, 12);
    const qint64 m = floorMod(m0, 12) + 1;
    // A coarse bound that keeps the day arithmetic small; the exact limit is the check on days
    // below.
    if (year > 300000 || year < -300000) throw FormatError(QStringLiteral("Date out of range"));
    // Fold the smaller fields into whole days first so nothing overflows before the range check.
    qint64 us = floorMod(microsecond, 1000);
    qint64 carryMs = floorDiv(microsecond, 1000) + millisecond;
    us += floorMod(carryMs, 1000) * kUsPerMs;
    qint64 carryS = floorDiv(carryMs, 1000) + second;
    us += floorMod(carryS, 60) * kUsPerSecond;
    qint64 carryMin = floorDiv(carryS, 60) + minute;
    us += floorMod(carryMin, 60) * kUsPerMinute;
    qint64 carryH = floorDiv(carryMin, 60) + hour;
    us += floorMod(carryH, 24) * kUsPerHour;
    // The day is added to the first of the month, so it may run past the month's end or be zero or
    // negative: 31 February 2024 becomes 2 March.
    const qint64 days = daysFromCivil(year, m, 1) + (day - 1) + floorDiv(carryH, 24);
    if (days > kMaxDays || days < -kMaxDays) throw FormatError(QStringLiteral("Date out of range"));
    return days * kUsPerDay + us;
}

// The system zone's offset from UTC (seconds) at an instant.
int systemOffsetAt(qint64 epochSeconds) {
    // localtime_r is not required to read the zone settings itself, so tzset() has to run before
    // the first conversion.
    static std::once_flag once;
    std::call_once(once, [] { tzset(); });
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    // An instant the system cannot convert is treated as having offset 0, that is, as UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

int offsetAtUs(qint64 us) { return systemOffsetAt(floorDiv(us, kUsPerSecond)); }

// Local wall-clock time to an instant. A time that occurs twice (clocks going back) is its first
// occurrence; a time skipped by clocks going forward is read with the offset before the change,
// so it lands after the gap by the gap's length.
qint64 localWallToInstant(qint64 wallUs) {
    const qint64 wallS = floorDiv(wallUs, kUsPerSecond);
    // Read as UTC, the wall time is off by the zone's offset, which is less than a day. Looking a
    // day to each side therefore gives the offsets before and after a nearby clock change.
    const int before = systemOffsetAt(wallS - 86400);
    const int after = systemOffsetAt(wallS + 86400);
    std::optional<qint64> best;
    for (int offset : {before, after}) {
        const qint64 candidate = wallS - offset;
        // A candidate counts only if the zone really has that offset at that instant. When clocks
        // go back from +2 to +1 at 03:00, 02:30 fits as both 00:30 and 01:30 UTC, and the smaller
        // wins.
        if (systemOffsetAt(candidate) == offset && (!best || candidate < *best)) best = candidate;
    }
    if (!best) {
        // Neither neighbouring offset fits: try the offset at the wall time itself read as UTC.
        const int here = systemOffsetAt(wallS);
        if (systemOffsetAt(wallS - here) == here) best = wallS - here;
    }
    // No match means a skipped time. When clocks go from +1 to +2 at 02:00, 02:30 is read with +1
    // as 01:30 UTC, which shows as 03:30.
    const qint64 offset = best ? wallS - *best : before;
    // Only whole seconds were searched; applying the offset to wallUs keeps the fraction.
    return wallUs - offset * kUsPerSecond;
}

struct Fields {
    qint64 year;
    int month, day, hour, minute, second, millisecond, microsecond;
    qint64 days; // day number of the civil date
};

Fields fieldsOf(qint64 wallUs) {
    // Flooring keeps the rest within 0 to one day even before 1970: -1 is day -1 with 86399999999
    // left, so 1969-12-31 23:59:59.999999.
    const qint64 days = floorDiv(wallUs, kUsPerDay);
    qint64 rest = wallUs - days * kUsPerDay;
    const Civil c = civilFromDays(days);
    Fields f{};
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.days = days;
    f.hour = static_cast<int>(rest / kUsPerHour);
    rest %= kUsPerHour;
    f.minute = static_cast<int>(rest / kUsPerMinute);
    rest %= kUsPerMinute;
    f.second = static_cast<int>(rest / kUsPerSecond);
    rest %= kUsPerSecond;
    f.millisecond = static_cast<int>(rest / kUsPerMs);
    f.microsecond = static_cast<int>(rest % kUsPerMs);
    return f;
}

QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// The one shared replacement clock; an empty function means the system clock is used.
std::function<DateTime()>& clockOverride() {
    static std::function<DateTime()> f;
    return f;
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, Kind kind) { return DateTime(us, kind); }

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, Kind kind) {
    // Checked before scaling, because the multiplication is what could overflow: the limit of
    // 8.64e15 ms becomes 8.64e18 us, still below the qint64 maximum of about 9.22e18.
    if (ms > kMaxDays * 86400000 || ms < -kMaxDays * 86400000) throw FormatError(QStringLiteral("Date out of range"));
    return DateTime(ms * kUsPerMs, kind);
}

DateTime DateTime::fromSecondsSinceEpoch(qint64 s, Kind kind) {
    if (s > kMaxDays * 86400 || s < -kMaxDays * 86400) throw FormatError(QStringLiteral("Date out of range"));
    return DateTime(s * kUsPerSecond, kind);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
    return DateTime(localWallToInstant(wallMicroseconds(year, month, day, hour, minute, second, millisecond, microsecond)),
                    Kind::Local);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
    return DateTime(wallMicroseconds(year, month, day, hour, minute, second, millisecond, microsecond), Kind::Utc);
}

// toLocal() makes the result local even when a replacement clock returns a UTC value.
DateTime DateTime::now() { return Clock::now().toLocal(); }

qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(m_us, kUsPerMs); }

// Drops the fraction toward zero, unlike the flooring in millisecondsSinceEpoch(): -1500 ms gives
// -1, not -2.
qint64 DateTime::secondsSinceEpochTruncated() const { return millisecondsSinceEpoch() / 1000; }

// Changes the kind only; the instant stays the same, while the fields and the text may differ.
DateTime DateTime::toLocal() const { return DateTime(m_us, Kind::Local); }
DateTime DateTime::toUtc() const { return DateTime(m_us, Kind::Utc); }

int DateTime::utcOffsetSeconds() const { return m_kind == Kind::Utc ? 0 : offsetAtUs(m_us); }

namespace {
// Shifts an instant so that its fields can be split as if it were UTC. The offset is the one in
// force at that instant, so summer and winter dates can differ.
qint64 wallOf(qint64 us, DateTime::Kind kind) {
    return kind == DateTime::Kind::Utc ? us : us + static_cast<qint64>(offsetAtUs(us)) * kUsPerSecond;
}
} // namespace

int DateTime::year() const { return static_cast<int>(fieldsOf(wallOf(m_us, m_kind)).year); }
int DateTime::month() const { return fieldsOf(wallOf(m_us, m_kind)).month; }
int DateTime::day() const { return fieldsOf(wallOf(m_us, m_kind)).day; }
int DateTime::hour() const { return fieldsOf(wallOf(m_us, m_kind)).hour; }
int DateTime::minute() const { return fieldsOf(wallOf(m_us, m_kind)).minute; }
int DateTime::second() const { return fieldsOf(wallOf(m_us, m_kind)).second; }
int DateTime::millisecond() const { return fieldsOf(wallOf(m_us, m_kind)).millisecond; }
int DateTime::microsecond() const { return fieldsOf(wallOf(m_us, m_kind)).microsecond; }

// Runs from 1 for Monday to 7 for Sunday: day 0 gives 3 + 1 = 4, and day -1 gives 3, a Wednesday.
int DateTime::weekday() const {
    // Day 0 (1970-01-01) was a Thursday.
    return static_cast<int>(floorMod(fieldsOf(wallOf(m_us, m_kind)).days + 3, 7)) + 1;
}

// Adds elapsed time, so a local wall clock can show a different hour after a clock change; addDays
// keeps the hour instead.
DateTime DateTime::addMicroseconds(qint64 us) const { return DateTime(m_us + us, m_kind); }

// Moves the calendar date and looks up the zone offset again, so local noon stays noon even across
// a 23-hour day. A result inside a skipped hour is shifted as in localWallToInstant.
DateTime DateTime::addDays(int days) const {
    const Fields f = fieldsOf(wallOf(m_us, m_kind));
    const qint64 wall = wallMicroseconds(f.year, f.month, static_cast<qint64>(f.day) + days, f.hour, f.minute,
                                         f.second, f.millisecond, f.microsecond);
    return DateTime(m_kind == Kind::Utc ? wall : localWallToInstant(wall), m_kind);
}

// The day is not clamped to the shorter month: 31 January 2024 plus one month is 31 February,
// which carries over to 2 March.
DateTime DateTime::addMonths(int months) const {
    const Fields f = fieldsOf(wallOf(m_us, m_kind));
    const qint64 wall = wallMicroseconds(f.year, static_cast<qint64>(f.month) + months, f.day, f.hour, f.minute,
                                         f.second, f.millisecond, f.microsecond);
    return DateTime(m_kind == Kind::Utc ? wall : localWallToInstant(wall), m_kind);
}

namespace {
QString textForm(const Fields& f, bool utc, QChar separator) {
    QString year;
    // The sign is written apart from the padded absolute value so that the digit count holds: -44
    // becomes -0044, and 12345 becomes +012345.
    if (f.year >= -9999 && f.year <= 9999) {
        year = (f.year < 0 ? QStringLiteral("-") : QString()) + padded(f.year < 0 ? -f.year : f.year, 4);
    } else {
        year = (f.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(f.year < 0 ? -f.year : f.year, 6);
    }
    QString text = year + QLatin1Char('-') + padded(f.month, 2) + QLatin1Char('-') + padded(f.day, 2) +
                   separator + padded(f.hour, 2) + QLatin1Char(':') + padded(f.minute, 2) +
                   QLatin1Char(':') + padded(f.second, 2) + QLatin1Char('.') + padded(f.millisecond, 3);
    // Follows the three millisecond digits directly, making a six-digit fraction: 5 ms and 7 us
    // read .005007.
    if (f.microsecond != 0) text += padded(f.microsecond, 3);
    if (utc) text += QLatin1Char('Z');
    return text;
}
} // namespace

QString DateTime::toIso8601String() const { return textForm(fieldsOf(wallOf(m_us, m_kind)), isUtc(), QLatin1Char('T')); }

QString DateTime::toString() const { return textForm(fieldsOf(wallOf(m_us, m_kind)), isUtc(), QLatin1Char(' ')); }

std::optional<DateTime> DateTime::tryParse(const QString& text) {
    // Extended or basic ISO-8601: date, then optionally "T" or a blank with hh[:mm[:ss[.fraction]]]
    // and a zone ("Z" or +-hh[[:]mm]).
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Groups that are absent count as 0, so a date alone means midnight.
    auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toLongLong(); };
    const qint64 year = m.captured(1).toLongLong();
    const qint64 month = num(2), day = num(3), hour = num(4), minute = num(5), second = num(6);
    if (month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, static_cast<int>(month))) return std::nullopt;
    if (minute > 59 || second > 59) return std::nullopt;
    // Hour 24 is accepted only as the exact end of the day; the carry in wallMicroseconds turns it
    // into 00:00 of the next day.
    if (hour > 24 || (hour == 24 && (minute != 0 || second != 0))) return std::nullopt;
    qint64 micro = 0;
    const QString fraction = m.captured(7);
    // Pads or cuts the fraction to six digits without rounding: .5 gives 500000 and .1234567 gives
    // 123456.
    for (int i = 0; i < 6; ++i) micro = micro * 10 + (i < fraction.size() ? fraction[i].unicode() - '0' : 0);
    if (hour == 24 && micro != 0) return std::nullopt;
    qint64 wall = 0;
    // The pattern admits six-digit years such as 999999 that are out of range; here that is a
    // failed parse, not an exception.
    try {
        wall = wallMicroseconds(year, month, day, hour, minute, second, 0, micro);
    } catch (const FormatError&) {
        return std::nullopt;
    }
    const QString zone = m.captured(8);
    // Text without a zone is local time, which matches what textForm writes for local values.
    if (zone.isEmpty()) return DateTime(localWallToInstant(wall), Kind::Local);
    qint64 offsetMinutes = 0;
    if (!m.captured(9).isEmpty()) {
        const qint64 oh = num(10), om = num(11);
        if (oh > 23 || om > 59) return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // A stated offset is subtracted and then forgotten: 12:00+02:00 becomes 10:00 UTC. For Z it is
    // 0.
    return DateTime(wall - offsetMinutes * kUsPerMinute, Kind::Utc);
}

DateTime DateTime::parse(const QString& text) {
    if (auto parsed = tryParse(text)) return *parsed;
    throw FormatError(QStringLiteral("Invalid date format: ") + text);
}

// QDateTime holds milliseconds, so the microsecond part is floored away and a round trip does not
// restore it.
QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_kind == Kind::Utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) throw FormatError(QStringLiteral("Invalid date"));
    // Any time spec other than LocalTime, such as a fixed offset, becomes UTC; the instant is kept
    // but the offset is not.
    return DateTime(dt.toMSecsSinceEpoch() * kUsPerMs, dt.timeSpec() == Qt::LocalTime ? Kind::Local : Kind::Utc);
}

DateTime Clock::now() {
    if (const auto& f = clockOverride()) return f();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return DateTime::fromMicrosecondsSinceEpoch(us, DateTime::Kind::Local);
}

// Affects every later Clock::now() and DateTime::now() until reset(); passing an empty function
// has the same effect as reset().
void Clock::setNowForTesting(std::function<DateTime()> now) { clockOverride() = std::move(now); }

void Clock::reset() { clockOverride() = nullptr; }

} // namespace tarnwick
