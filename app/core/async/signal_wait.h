#pragma once
// Waiting in a coroutine for the next emission of a signal, from an object that may outlive the
// wait. QCoro's signal awaiter hands itself to a queued connection: a wake-up already posted when
// its wait is over (a second emission, the signal just before the time limit) then runs on freed
// memory. Here a posted wake-up reaches the coroutine only through a small shared state that the
// awaiter empties when it goes, so a wait that is over, or destroyed, is never woken.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace tarnwick {

namespace detail {

struct SignalWaitState {
    std::coroutine_handle<> waiting; // empty once woken or once the awaiter is gone
    bool signalled = false;
};

// By value: the state stays alive while the coroutine runs, whatever it destroys.
inline void wakeSignalWait(std::shared_ptr<SignalWaitState> state, bool signalled) {
    const std::coroutine_handle<> waiting = std::exchange(state->waiting, {});
    if (!waiting) return;
    state->signalled = signalled;
    waiting.resume();
}

} // namespace detail

template <typename Sender, typename Signal>
class [[nodiscard]] SignalWait {
public:
    SignalWait(Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> limit)
        : m_sender(sender), m_signal(signal), m_limit(limit) {}
    // Only before it waits (the compiler may move the awaiter into the coroutine's frame).
    SignalWait(SignalWait&& other) noexcept
        : m_sender(other.m_sender), m_signal(other.m_signal), m_limit(other.m_limit) {}
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    ~SignalWait() {
        QObject::disconnect(m_connection);
        if (m_state) m_state->waiting = {};
    }

    // A sender already gone never signals: no wait.
    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_state = std::make_shared<detail::SignalWaitState>();
        m_state->waiting = waiting;
        // Queued as QCoro's awaiter is: the coroutine never resumes inside the emission.
        auto wake = [state = m_state] { detail::wakeSignalWait(state, true); };
        m_connection = QObject::connect(m_sender.data(), m_signal, m_sender.data(), wake, Qt::QueuedConnection);
        if (m_limit) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            auto expire = [state = m_state] { detail::wakeSignalWait(state, false); };
            QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), expire);
            m_timer->start(*m_limit);
        }
    }
    // True when the signal came; false when the limit passed first or the sender was gone.
    bool await_resume() const noexcept { return m_state && m_state->signalled; }

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    std::optional<std::chrono::milliseconds> m_limit;
    QMetaObject::Connection m_connection;
    std::unique_ptr<QTimer> m_timer;
    std::shared_ptr<detail::SignalWaitState> m_state;
};

// co_await waitForSignal(object, &Object::signal): resumes on the event loop after the next
// emission. The signal's arguments are not kept.
template <typename Sender, typename Signal>
SignalWait<Sender, Signal> waitForSignal(Sender* sender, Signal signal) {
    return SignalWait<Sender, Signal>(sender, signal, std::nullopt);
}

// As above, or once `limit` has passed (then false).
template <typename Sender, typename Signal>
SignalWait<Sender, Signal> waitForSignal(Sender* sender, Signal signal, std::chrono::milliseconds limit) {
    return SignalWait<Sender, Signal>(sender, signal, limit);
}

} // namespace tarnwick
