#pragma once
// A listener's handle: while it lives, the callback is told of every change; destroying it (or
// cancel()) ends the listening.

#include <memory>

namespace tarnwick {

namespace state_detail {
struct ListenerRecord;
}

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<state_detail::ListenerRecord> record);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    void cancel();
    // False once cancelled, and once the container is gone.
    bool active() const;

private:
    std::shared_ptr<state_detail::ListenerRecord> m_record;
};

} // namespace tarnwick
