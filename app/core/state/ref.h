#pragma once
// What a provider's factory or computation is given: reach other providers and register clean-up.
// A Ref belongs to one build of one element (a holder's whole life, one computation of a derived
// or async value). It is mounted until that build is over: the element was invalidated or
// disposed, or (derived and async values) a newer computation replaced it. Every call but
// mounted() raises StateError on a Ref that is no longer mounted.

#include "core/state/subscription.h"

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace tarnwick {

class ProviderContainer;
template <class N>
class NotifierProvider;

namespace state_detail {
class ElementBase;
}

class Ref {
public:
    Ref(state_detail::ElementBase* element, ProviderContainer* container);
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref();

    bool mounted() const { return m_mounted; }

    // The current value, and a dependency: when it changes, this value is recomputed on its next
    // read. Dependencies are collected afresh at every computation. Not allowed in a holder.
    template <class P>
    auto watch(const P& provider) -> typename P::Value;
    // The current value without any dependency.
    template <class P>
    auto read(const P& provider) -> typename P::Value;
    // The holder itself (no dependency).
    template <class N>
    N& notifier(const NotifierProvider<N>& provider);
    // Calls callback(previous, next) on every change until this build ends; not at once.
    template <class P, class F>
    void listen(const P& provider, F&& callback);
    template <class P>
    void invalidate(const P& provider);

    void invalidateSelf();
    // Runs when this build ends (invalidate, disposal, recomputation, container shutdown).
    void onDispose(std::function<void()> callback);
    ProviderContainer& container() const;

    // For Notifier's constructor: the element being built, checked to be a holder of that state.
    state_detail::ElementBase& holderElement(const std::type_info& stateType) const;
    // Ends the build: mounted false, on-dispose callbacks, own subscriptions dropped.
    void unmount();

private:
    void requireMounted() const;

    state_detail::ElementBase* m_element;
    ProviderContainer* m_container;
    bool m_mounted = true;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tarnwick
