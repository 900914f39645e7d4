#include "core/async/async.h"

#include "exceptions/exceptions.h"
#include "utils/log.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace tarnwick {

namespace {

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString tag) {
    try {
        co_await std::move(task);
    } catch (...) {
        Log::error(tag, QStringLiteral("Unhandled error in background work"), std::current_exception());
    }
}

} // namespace

void spawn(QCoro::Task<void> task, const QString& tag) {
    // Tasks start eagerly; dropping the wrapper lets its frame free itself when it finishes.
    auto running = runLogged(std::move(task), tag);
    Q_UNUSED(running);
}

QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks) {
    // Every task has already started; awaiting them in order waits for all of them.
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay.count() < 0 ? std::chrono::milliseconds{0} : delay);
    co_await timer;
}

} // namespace tarnwick
