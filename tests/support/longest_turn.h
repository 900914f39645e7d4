#pragma once
// The longest turn of the thread's event loop while a LongestTurn lives, in the thread's own CPU
// time (a busy machine does not count against it), and the goal a turn is held to.

#include <QTimer>

#include <algorithm>
#include <ctime>

namespace tarnwick::testing {

inline qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A frame's time. Sanitizer builds run every instruction several times slower, so there the goal
// only catches what is far off (a turn that should take a millisecond taking a hundred).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kTurnGoalMs = 16 * 4;
#else
constexpr double kTurnGoalMs = 16;
#endif

class LongestTurn {
public:
    LongestTurn() : m_last(threadCpuNs()) {
        m_turn.setInterval(0);
        QObject::connect(&m_turn, &QTimer::timeout, [this] {
            const qint64 now = threadCpuNs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_turns;
        });
        m_turn.start();
    }
    double ms() const { return double(m_longest) / 1e6; }
    int turns() const { return m_turns; }

private:
    QTimer m_turn;
    qint64 m_last;
    qint64 m_longest = 0;
    int m_turns = 0;
};

} // namespace tarnwick::testing
