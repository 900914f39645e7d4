#pragma once
// Small helpers on QCoro tasks.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <vector>

namespace tarnwick {

// Fire-and-forget: runs the task to its end; an escaped error is logged (error level, the tag)
// instead of being lost.
void spawn(QCoro::Task<void> task, const QString& tag);

// Awaits every task (all of them run side by side), then rethrows the first error in task order.
QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks);
template <typename T>
QCoro::Task<QList<T>> whenAll(std::vector<QCoro::Task<T>> tasks);

// Resumes on the event loop after `delay` (0: the next turn).
QCoro::Task<void> sleepFor(std::chrono::milliseconds delay);

} // namespace tarnwick

#include "core/async/async_impl.h"
