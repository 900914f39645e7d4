/*
 * Implements the part of Ref that guards one build of an element. Public calls here first check
 * that the build is still mounted; unmount() ends it, once, and later calls throw StateError.
 */
#include "core/state/ref.h"

#include "core/state/provider_container.h"
#include "utils/log.h"

namespace tarnwick {

Ref::Ref(state_detail::ElementBase* element, ProviderContainer* container) : m_element(element), m_container(container) {}

Ref::~Ref() = default;

void Ref::invalidateSelf() {
    requireMounted();
    m_element->invalidate();
}

void Ref::onDispose(std::function<void()> callback) {
    requireMounted();
    m_onDispose.push_back(std::move(callback));
}

ProviderContainer& Ref::container() const {
    requireMounted();
    return *m_container;
}

state_detail::ElementBase& Ref::holderElement(const std::type_info& stateType) const {
    requireMounted();
    const std::type_info* expected = m_element->holderStateType();
    // Rejects three cases: no build in progress, an element that reports no holder state type, and
    // a different state type.
    if (!m_element->isBuilding() || !expected || *expected != stateType) {
        throw StateError(QStringLiteral("A state holder must be made by its own provider's factory"));
    }
    return *m_element;
}

void Ref::unmount() {
    if (!m_mounted) return;
    // Cleared before the callbacks run, so one that uses this Ref gets StateError and a nested
    // unmount() returns at once.
    m_mounted = false;
    auto callbacks = std::move(m_onDispose);
    m_onDispose.clear();
    for (auto& callback : callbacks) {
        // One throwing callback must not keep the rest from running.
        try {
            callback();
        } catch (...) {
            Log::error(QStringLiteral("State"), QStringLiteral("An on-dispose callback failed"), std::current_exception());
        }
    }
    auto subscriptions = std::move(m_subscriptions);
    m_subscriptions.clear();
    subscriptions.clear();
}

void Ref::requireMounted() const {
    if (!m_mounted) {
        throw StateError(QStringLiteral("The provider this Ref belongs to was disposed or recomputed"));
    }
}

} // namespace tarnwick
