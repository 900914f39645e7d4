/*
 * Runs the month and year dialog and answers what its QML content asks: month labels, the last
 * year and arrow-key moves. showMonthYearPicker hands the content a plain pointer to an action
 * object held in the coroutine's frame, and a choice travels from QML through that object to the
 * caller's function.
 */
#include "widgets/month_year_picker.h"

#include "core/time/date_time.h"
#include "ui/window_services.h"
#include "widgets/journal_text.h"

#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace tarnwick {

void MonthYearPickerAction::select(int year, int month) {
    // An empty std::function throws when called, so a picker opened without one just ignores the
    // choice.
    if (m_onSelected) m_onSelected(year, month);
}

int MonthYearPickerAction::maxYear() const { return Clock::now().toLocal().year() + 1; }

QString MonthYearPickerAction::monthLabel(int year, int month) const {
    return formatJournalDate(DateTime::local(year, month, 1), DateForm::MMM);
}

int MonthYearPickerAction::monthAfterKey(int month, int key) const {
    constexpr int kColumns = 4;
    int to = 0;
    switch (key) {
    case Qt::Key_Left: to = month - 1; break;
    case Qt::Key_Right: to = month + 1; break;
    case Qt::Key_Up: to = month - kColumns; break;
    case Qt::Key_Down: to = month + kColumns; break;
    default: return 0;
    }
    // A move off the grid keeps the month instead of clamping it: Down from 10 gives 14, so the
    // answer is 10, not 12.
    return to >= 1 && to <= 12 ? to : month;
}

QCoro::Task<void> showMonthYearPicker(int initialMonth, int initialYear, std::function<void(int, int)> onSelected) {
    // The action object lives in this frame, as long as the dialog is open.
    auto action = std::make_unique<MonthYearPickerAction>(std::move(onSelected));
    DialogOptions options;
    options.key = QStringLiteral("month_year_picker");
    const QVariantMap properties{{QStringLiteral("initialYear"), initialYear},
                                 {QStringLiteral("initialMonth"), initialMonth},
                                 {QStringLiteral("action"), QVariant::fromValue<QObject*>(action.get())}};
    co_await windowServices().showDialog(QUrl(QStringLiteral("qrc:/Tarnwick/widgets/MonthYearPicker.qml")),
                                         properties, options);
}

} // namespace tarnwick
