#pragma once
// Provider handles: the global, immutable objects that name a value of the application state.
// Copies of a handle name the same provider. See provider_container.h for how to declare each kind.

#include "core/state/async_value.h"
#include "core/state/element.h"
#include "core/state/notifier.h"
#include "core/state/ref.h"
#include "exceptions/exceptions.h"

#include <qcoro/qcorotask.h>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace tarnwick {

class ProviderContainer;

namespace state_detail {

// ---- Element kinds ----

// A derived value: computed by a function of other providers.
template <class T>
class ComputedElement final : public Element<T> {
public:
    ComputedElement(ProviderContainer& container, Lifetime lifetime, std::function<T(Ref&)> compute)
        : Element<T>(container, lifetime), m_compute(std::move(compute)) {}

protected:
    void produce(Ref& ref, const std::optional<T>&) override { this->m_value.emplace(m_compute(ref)); }

private:
    std::function<T(Ref&)> m_compute;
};

// A state holder: made once per build by its factory, publishes by itself.
template <class N>
class HolderElement final : public Element<typename N::State> {
public:
    using State = typename N::State;

    HolderElement(ProviderContainer& container, std::function<std::shared_ptr<N>(Ref&)> make)
        : Element<State>(container, Lifetime::KeepAlive), m_make(std::move(make)) {}

    N& holder() {
        this->ensureFresh();
        return *m_holder;
    }

    const std::type_info* holderStateType() const override { return &typeid(State); }
    bool allowsWatch() const override { return false; }

protected:
    void produce(Ref& ref, const std::optional<State>&) override {
        std::shared_ptr<N> made = m_make(ref);
        if (!made || !made->madeWith(ref)) {
            throw StateError(QStringLiteral("A holder's factory must return a holder made with the Ref it is given"));
        }
        // The holder's constructor (and any publication during the factory) set the value.
        m_holder = std::move(made);
    }

    void retireBuild(std::shared_ptr<Ref> ref) override;

private:
    std::function<std::shared_ptr<N>(Ref&)> m_make;
    std::shared_ptr<N> m_holder;
};

// An async value: each build starts a computation; only the latest one may set the result.
template <class T>
class AsyncElement final : public Element<AsyncValue<T>> {
public:
    AsyncElement(ProviderContainer& container, Lifetime lifetime, std::function<QCoro::Task<T>(Ref&)> compute)
        : Element<AsyncValue<T>>(container, lifetime), m_compute(std::move(compute)) {}

protected:
    void produce(Ref& ref, const std::optional<AsyncValue<T>>& previous) override {
        const bool refresh = this->takeRefreshRequest();
        if (refresh && previous && !previous->isLoading()) {
            this->m_value.emplace(previous->asRefreshing());
        } else {
            this->m_value.emplace(AsyncValue<T>::loading());
        }
        std::optional<QCoro::Task<T>> computation;
        try {
            computation.emplace(m_compute(ref));
        } catch (...) {
            this->m_value.emplace(AsyncValue<T>::error(std::current_exception()));
            return;
        }
        auto self = std::static_pointer_cast<AsyncElement>(this->shared_from_this());
        // The driver keeps the element and the Ref alive until the computation ends; its Task may
        // be dropped (a dropped QCoro task runs on to its end).
        drive(std::move(self), this->currentRef(), std::move(*computation));
    }

private:
    static QCoro::Task<void> drive(std::shared_ptr<AsyncElement> self, std::shared_ptr<Ref> ref,
                                   QCoro::Task<T> computation) {
        std::optional<AsyncValue<T>> outcome;
        try {
            outcome.emplace(AsyncValue<T>::data(co_await std::move(computation)));
        } catch (...) {
            outcome.emplace(AsyncValue<T>::error(std::current_exception()));
        }
        // A superseded or disposed computation's result is dropped.
        if (ref->mounted()) self->publish(std::move(*outcome));
    }

    std::function<QCoro::Task<T>(Ref&)> m_compute;
};

// ---- Where an element lives in a container ----

template <class E>
class Locator {
public:
    virtual ~Locator() = default;
    virtual E& locate(ProviderContainer& container) const = 0; // finds or makes
    virtual E* find(ProviderContainer& container) const = 0;
};

template <class E>
class SingleLocator final : public Locator<E> {
public:
    explicit SingleLocator(std::function<std::shared_ptr<E>(ProviderContainer&)> make) : m_make(std::move(make)) {}
    E& locate(ProviderContainer& container) const override;
    E* find(ProviderContainer& container) const override;

private:
    std::function<std::shared_ptr<E>(ProviderContainer&)> m_make;
};

// What a family shares between its members: how to make the element of a key.
template <class E, class Key>
struct FamilyRecipe {
    std::function<std::shared_ptr<E>(ProviderContainer&, const Key&)> make;
};

template <class E, class Key>
class FamilyLocator final : public Locator<E> {
public:
    FamilyLocator(std::shared_ptr<const FamilyRecipe<E, Key>> family, Key key)
        : m_family(std::move(family)), m_key(std::move(key)) {}
    E& locate(ProviderContainer& container) const override;
    E* find(ProviderContainer& container) const override;

private:
    std::shared_ptr<const FamilyRecipe<E, Key>> m_family;
    Key m_key;
};

template <class E>
using LocatorPtr = std::shared_ptr<const Locator<E>>;

} // namespace state_detail

// ---- Handles ----

// A part of another provider's value; watchers and listeners are told only when it changes.
template <class P, class F>
class Selection {
public:
    using Source = P;
    using Value = std::decay_t<std::invoke_result_t<const F&, const typename P::Value&>>;

    Selection(P provider, F select) : m_provider(std::move(provider)), m_select(std::move(select)) {}
    const P& provider() const { return m_provider; }
    Value apply(const typename P::Value& value) const { return m_select(value); }
    const F& selector() const { return m_select; }

private:
    P m_provider;
    F m_select;
};

// A derived value: a function of other providers, recomputed on the next read after one of the
// values it watched changed.
template <class T>
class Provider {
public:
    using Value = T;
    using ElementType = state_detail::ComputedElement<T>;

    explicit Provider(std::function<T(Ref&)> compute, Lifetime lifetime = Lifetime::KeepAlive)
        : m_locator(std::make_shared<state_detail::SingleLocator<ElementType>>(
              [compute = std::move(compute), lifetime](ProviderContainer& container) {
                  return std::make_shared<ElementType>(container, lifetime, compute);
              })) {}
    explicit Provider(state_detail::LocatorPtr<ElementType> locator) : m_locator(std::move(locator)) {}

    template <class F>
    Selection<Provider, F> select(F select) const { return {*this, std::move(select)}; }
    ElementType& elementIn(ProviderContainer& container) const { return m_locator->locate(container); }
    ElementType* findIn(ProviderContainer& container) const { return m_locator->find(container); }

private:
    state_detail::LocatorPtr<ElementType> m_locator;
};

// A state holder N (derived from Notifier<State>); the provider's value is the holder's state,
// container.notifier(provider) gives the holder itself.
template <class N>
class NotifierProvider {
public:
    using Holder = N;
    using Value = typename N::State;
    using ElementType = state_detail::HolderElement<N>;

    // Makes the holder as N(ref).
    NotifierProvider()
        requires std::constructible_from<N, Ref&>
        : NotifierProvider([](Ref& ref) { return std::make_shared<N>(ref); }) {}
    explicit NotifierProvider(std::function<std::shared_ptr<N>(Ref&)> make)
        : m_locator(std::make_shared<state_detail::SingleLocator<ElementType>>(
              [make = std::move(make)](ProviderContainer& container) {
                  return std::make_shared<ElementType>(container, make);
              })) {}
    explicit NotifierProvider(state_detail::LocatorPtr<ElementType> locator) : m_locator(std::move(locator)) {}

    template <class F>
    Selection<NotifierProvider, F> select(F select) const { return {*this, std::move(select)}; }
    ElementType& elementIn(ProviderContainer& container) const { return m_locator->locate(container); }
    ElementType* findIn(ProviderContainer& container) const { return m_locator->find(container); }

private:
    state_detail::LocatorPtr<ElementType> m_locator;
};

// A plain settable value: container.notifier(provider).set(value).
template <class T>
class StateProvider : public NotifierProvider<ValueNotifier<T>> {
public:
    explicit StateProvider(T initial = T{})
        : NotifierProvider<ValueNotifier<T>>(
              [initial = std::move(initial)](Ref& ref) { return std::make_shared<ValueNotifier<T>>(ref, initial); }) {}
};

// An async value (AsyncValue<T>): computed by a coroutine of other providers.
template <class T>
class FutureProvider {
public:
    using Value = AsyncValue<T>;
    using ElementType = state_detail::AsyncElement<T>;

    explicit FutureProvider(std::function<QCoro::Task<T>(Ref&)> compute, Lifetime lifetime = Lifetime::KeepAlive)
        : m_locator(std::make_shared<state_detail::SingleLocator<ElementType>>(
              [compute = std::move(compute), lifetime](ProviderContainer& container) {
                  return std::make_shared<ElementType>(container, lifetime, compute);
              })) {}
    explicit FutureProvider(state_detail::LocatorPtr<ElementType> locator) : m_locator(std::move(locator)) {}

    template <class F>
    Selection<FutureProvider, F> select(F select) const { return {*this, std::move(select)}; }
    ElementType& elementIn(ProviderContainer& container) const { return m_locator->locate(container); }
    ElementType* findIn(ProviderContainer& container) const { return m_locator->find(container); }

private:
    state_detail::LocatorPtr<ElementType> m_locator;
};

// ---- Families: one element per key (keys compare by value, through operator<) ----

namespace state_detail {

template <class Handle, class Key>
class Family {
public:
    using ElementType = typename Handle::ElementType;

    explicit Family(std::function<std::shared_ptr<ElementType>(ProviderContainer&, const Key&)> make)
        : m_recipe(std::make_shared<FamilyRecipe<ElementType, Key>>(FamilyRecipe<ElementType, Key>{std::move(make)})) {}

    Handle operator()(Key key) const {
        return Handle(LocatorPtr<ElementType>(std::make_shared<FamilyLocator<ElementType, Key>>(m_recipe, std::move(key))));
    }
    const void* familyId() const { return m_recipe.get(); }

private:
    std::shared_ptr<const FamilyRecipe<ElementType, Key>> m_recipe;
};

} // namespace state_detail

// Derived values keyed by Key: provider(key) is a Provider<T>.
template <class T, class Key>
class ProviderFamily : public state_detail::Family<Provider<T>, Key> {
public:
    explicit ProviderFamily(std::function<T(Ref&, const Key&)> compute, Lifetime lifetime = Lifetime::KeepAlive)
        : state_detail::Family<Provider<T>, Key>(
              [compute = std::move(compute), lifetime](ProviderContainer& container, const Key& key) {
                  return std::make_shared<state_detail::ComputedElement<T>>(
                      container, lifetime, [compute, key](Ref& ref) { return compute(ref, key); });
              }) {}
};

// Holders keyed by Key: provider(key) is a NotifierProvider<N>. Without a factory the holder is
// made as N(ref, key).
template <class N, class Key>
class NotifierProviderFamily : public state_detail::Family<NotifierProvider<N>, Key> {
public:
    NotifierProviderFamily()
        requires std::constructible_from<N, Ref&, const Key&>
        : NotifierProviderFamily([](Ref& ref, const Key& key) { return std::make_shared<N>(ref, key); }) {}
    explicit NotifierProviderFamily(std::function<std::shared_ptr<N>(Ref&, const Key&)> make)
        : state_detail::Family<NotifierProvider<N>, Key>(
              [make = std::move(make)](ProviderContainer& container, const Key& key) {
                  return std::make_shared<state_detail::HolderElement<N>>(
                      container, [make, key](Ref& ref) { return make(ref, key); });
              }) {}
};

// Async values keyed by Key: provider(key) is a FutureProvider<T>. The key passed to the
// computation stays valid until the computation ends (it is the element's own copy).
template <class T, class Key>
class FutureProviderFamily : public state_detail::Family<FutureProvider<T>, Key> {
public:
    explicit FutureProviderFamily(std::function<QCoro::Task<T>(Ref&, const Key&)> compute,
                                  Lifetime lifetime = Lifetime::KeepAlive)
        : state_detail::Family<FutureProvider<T>, Key>(
              [compute = std::move(compute), lifetime](ProviderContainer& container, const Key& key) {
                  return std::make_shared<state_detail::AsyncElement<T>>(
                      container, lifetime, [compute, key](Ref& ref) { return compute(ref, key); });
              }) {}
};

} // namespace tarnwick
