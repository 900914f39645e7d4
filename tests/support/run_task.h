#pragma once
// Runs a task to its end in a nested event loop and gives its result, or rethrows its error.
// Use this in tests instead of QCoro::waitFor, which never returns when the task throws.
// A task that has not finished after `limit` ends the test program (it would hang otherwise).

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace tarnwick {

namespace run_task_detail {
template <typename T>
struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>& outcome, QEventLoop& loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    loop.quit();
}
} // namespace run_task_detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QEventLoop loop;
    run_task_detail::Outcome<T> outcome;
    auto runner = run_task_detail::capture<T>(std::move(task), outcome, loop);
    if (!outcome.done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [] { qFatal("runTask: the task did not finish"); });
        guard.start(limit);
        loop.exec();
    }
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}

} // namespace tarnwick
