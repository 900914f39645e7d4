/*
 * Ties a listener's registration to its handle: destroying, cancelling or overwriting the handle
 * removes the record from its owner, as long as the record still has one.
 */
#include "core/state/subscription.h"

#include "core/state/element.h"

namespace tarnwick {

Subscription::Subscription(std::shared_ptr<state_detail::ListenerRecord> record) : m_record(std::move(record)) {}

Subscription::Subscription(Subscription&& other) noexcept : m_record(std::move(other.m_record)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        m_record = std::move(other.m_record);
    }
    return *this;
}

Subscription::~Subscription() {
    cancel();
}

void Subscription::cancel() {
    // Empties the handle first, so a repeated cancel() finds no record and does nothing.
    auto record = std::move(m_record);
    if (record && record->owner) record->owner->removeListener(record.get());
}

bool Subscription::active() const {
    return m_record && m_record->owner;
}

} // namespace tarnwick
