#pragma once
// Lets one holder at a time through, the others in the order they came. A waiter destroyed while
// it waits (its coroutine replaced or torn down) leaves the queue at once, so it can never be let
// in; a holder destroyed inside lets the next one in. The next holder is let in from the event
// loop, never from inside the leaving holder's code. The gate must outlive its waiters and passes.

#include <QObject>

#include <coroutine>
#include <list>
#include <utility>

namespace tarnwick {

class AsyncGate {
public:
    // Held while inside the gate; leaving it (its end, a move-assignment) lets the next one in.
    class [[nodiscard]] Pass {
    public:
        Pass(Pass&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();

    private:
        friend class AsyncGate;
        explicit Pass(AsyncGate* gate) : m_gate(gate) {}
        AsyncGate* m_gate;
    };

    // The awaiter of enter(): it stands in the queue while it waits and steps out when destroyed.
    class [[nodiscard]] Entry {
    public:
        explicit Entry(AsyncGate& gate) : m_gate(gate) {}
        // Only before it waits (the compiler may move the awaiter into the coroutine's frame).
        Entry(Entry&& other) noexcept : m_gate(other.m_gate) {}
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        Pass await_resume() noexcept { return Pass(&m_gate); }

    private:
        friend class AsyncGate;
        AsyncGate& m_gate;
        std::coroutine_handle<> m_waiting;
        std::list<Entry*>::iterator m_place;
        bool m_queued = false;
    };

    AsyncGate() = default;
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    // co_await gate.enter() gives the pass once this caller's turn has come.
    Entry enter() { return Entry(*this); }

    bool isHeld() const { return m_held; }

private:
    void leave();
    void letNextIn();

    bool m_held = false;
    bool m_handOnPosted = false;
    std::list<Entry*> m_queue;
    QObject m_context; // receives the posted hand-on; it goes with the gate
};

} // namespace tarnwick
