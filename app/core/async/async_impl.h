#pragma once
// Template parts of async.h.

#include <optional>

namespace tarnwick {

template <typename T>
QCoro::Task<QList<T>> whenAll(std::vector<QCoro::Task<T>> tasks) {
    // Tasks start eagerly, so they already run side by side; awaiting in order collects them.
    QList<T> results;
    results.reserve(static_cast<qsizetype>(tasks.size()));
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            results.append(co_await std::move(task));
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}

} // namespace tarnwick
