#pragma once
// A month of fishing days as it travels through QML between a page's view-model and the
// calendar it feeds: shared, never copied, compared by identity.

#include "domain/trip_with_catches.h"

#include <QMetaType>
#include <QVariant>

#include <memory>

namespace tarnwick {

struct CalendarMonthHandle {
    std::shared_ptr<const CalendarMonth> month;
    bool operator==(const CalendarMonthHandle& o) const { return month == o.month; }
};

inline QVariant toVariant(const CalendarMonth& month) {
    return QVariant::fromValue(CalendarMonthHandle{std::make_shared<const CalendarMonth>(month)});
}

// The month a variant holds; null for anything else.
inline std::shared_ptr<const CalendarMonth> calendarMonthOf(const QVariant& value) {
    return value.canConvert<CalendarMonthHandle>() ? value.value<CalendarMonthHandle>().month : nullptr;
}

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::CalendarMonthHandle)
