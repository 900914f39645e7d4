#include "core/async/async_gate.h"

#include <QMetaObject>

#include <utility>

namespace tarnwick {

AsyncGate::Pass& AsyncGate::Pass::operator=(Pass&& other) noexcept {
    if (this != &other) {
        if (m_gate) m_gate->leave();
        m_gate = std::exchange(other.m_gate, nullptr);
    }
    return *this;
}

AsyncGate::Pass::~Pass() {
    if (m_gate) m_gate->leave();
}

AsyncGate::Entry::~Entry() {
    if (m_queued) m_gate.m_queue.erase(m_place);
}

bool AsyncGate::Entry::await_ready() noexcept {
    // Free and nobody before this caller: in at once, without a turn of the event loop.
    if (m_gate.m_held || !m_gate.m_queue.empty()) return false;
    m_gate.m_held = true;
    return true;
}

void AsyncGate::Entry::await_suspend(std::coroutine_handle<> waiting) {
    m_waiting = waiting;
    m_place = m_gate.m_queue.insert(m_gate.m_queue.end(), this);
    m_queued = true;
}

void AsyncGate::leave() {
    m_held = false;
    if (m_queue.empty() || m_handOnPosted) return;
    m_handOnPosted = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_handOnPosted = false;
            letNextIn();
        },
        Qt::QueuedConnection);
}

void AsyncGate::letNextIn() {
    // Whoever stands first now: the waiters destroyed meanwhile have left the queue.
    if (m_held || m_queue.empty()) return;
    Entry* next = m_queue.front();
    m_queue.pop_front();
    next->m_queued = false;
    m_held = true;
    next->m_waiting.resume();
}

} // namespace tarnwick
