#pragma once
// The month and year picker of the fishing calendar: a modal dialog with a year line and the
// twelve months of that year; choosing a month tells the caller, then closes the dialog.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tarnwick {

// What the dialog's content calls: the caller's action, and the figures it shows.
class MonthYearPickerAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed to the picker by showMonthYearPicker")
public:
    explicit MonthYearPickerAction(std::function<void(int, int)> onSelected, QObject* parent = nullptr)
        : QObject(parent), m_onSelected(std::move(onSelected)) {}

    // Calls the caller's action with (year, month).
    Q_INVOKABLE void select(int year, int month);
    // The present local year plus one: the last year the year buttons reach.
    Q_INVOKABLE int maxYear() const;
    // "Jan" .. "Dec" for the year and month, en-US.
    Q_INVOKABLE QString monthLabel(int year, int month) const;
    // The month an arrow key moves to from `month` in the grid of four columns: Left and Right
    // step one month, Up and Down one row, stopping at the first and last month; 0 for any
    // other key.
    Q_INVOKABLE int monthAfterKey(int month, int key) const;

    static constexpr int kMinYear = 2000;

private:
    std::function<void(int, int)> m_onSelected;
};

// Opens the picker on the month; `onSelected` gets (year, month) before the dialog closes.
// Dismissing the dialog calls nothing. Completes when the dialog has closed.
QCoro::Task<void> showMonthYearPicker(int initialMonth, int initialYear, std::function<void(int, int)> onSelected);

} // namespace tarnwick
