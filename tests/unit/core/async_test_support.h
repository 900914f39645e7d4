#pragma once
// Small helpers for the core tests: run a task to its end (QCoro's waitFor never returns when the
// task throws), or within a limit, and a recording developer log.

#include "platform/platform_services.h"

#include <QList>
#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace core_test {

template <typename T>
T runTask(QCoro::Task<T> task) {
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A bounded wait for tests whose failure on a faulty transport is a hang: past the limit the
// test program ends.
template <typename T>
T runBounded(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { qFatal("the request did not end"); });
    guard.start(limit);
    return runTask(std::move(task));
}

struct LogEntry {
    QString message, name;
    int level;
    std::optional<QString> error;
};

class RecordingDeveloperLog : public tarnwick::platform::DeveloperLog {
public:
    void log(const QString& message, const QString& name, int level, const std::optional<QString>& error,
             const std::optional<QString>&) override {
        entries.append({message, name, level, error});
    }
    QList<LogEntry> entries;
};

} // namespace core_test
