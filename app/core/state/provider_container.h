#pragma once
// The application state: one root ProviderContainer (owned by the application frame; each test
// makes its own) and global provider handles. Everything runs on the GUI thread.
//
// A holder keeps one value and publishes a new one on each change:
//
//     class SyncNotifier : public Notifier<SyncState> {
//     public:
//         explicit SyncNotifier(Ref& ref) : Notifier(ref, SyncState{}) {}
//         void begin() { setState(state().copyWith(SyncStatus::syncing)); }
//     };
//     inline const NotifierProvider<SyncNotifier> syncProvider;   // made as SyncNotifier(ref)
//     inline const StateProvider<int> navigationIndexProvider{0}; // a plain settable value
//
//   A factory may do more when the holder is made (it runs once, on the first read):
//     inline const NotifierProvider<CatchNotifier> catchProvider{[](Ref& ref) {
//         auto holder = std::make_shared<CatchNotifier>(ref);
//         ref.listen(settingsProvider, [h = holder.get()](const auto& previous, const auto& next) { ... });
//         return holder;
//     }};
//
// A derived value watches its inputs; a change marks it, and it is computed again on its next read:
//
//     inline const Provider<int> pendingPhotoCountProvider{[](Ref& ref) {
//         return int(ref.watch(pendingPhotoProvider)->size());
//     }};
//     ... ref.watch(settingsProvider.select([](const SettingsStatePtr& s) { return s->homeCountry; }))
//
// A family has one element per key (keys compare with operator<):
//
//     inline const ProviderFamily<CalendarMonth, YearMonth> calendarTripsProvider{
//         [](Ref& ref, const YearMonth& month) { return selectMonth(ref.watch(tripListProvider), month); }};
//     ... ref.watch(calendarTripsProvider(YearMonth{2024, 6}));  container.invalidate(calendarTripsProvider);
//   Holders keyed by value: NotifierProviderFamily<PoiNotifier, QString> (made as PoiNotifier(ref, key)).
//
// An async value is a coroutine; its value is an AsyncValue<T> (loading / data / error):
//
//     inline const FutureProvider<QSet<QString>> venueUpdateCheckProvider{
//         [](Ref& ref) -> QCoro::Task<QSet<QString>> {
//             const auto venues = ref.watch(venueListProvider); // watch before the first co_await
//             co_return co_await VenueApiService::checkUpdates(...);
//         },
//         Lifetime::AutoDispose};
//   An input change shows loading until the new computation ends; a superseded computation's
//   result is dropped (check ref.mounted() after an await to stop early); after invalidate the
//   old value or error stays, isRefreshing() true, until the repeat ends. AutoDispose drops the
//   element once nothing listens to it or watches it (checked when the outermost container call
//   ends, so a lone read() of it computes and drops it: listen first).
//
// From outside (view-models, the frame, tests):
//     container.read(p)          current value, subscribes to nothing
//     container.notifier(p)      the holder itself
//     auto sub = container.listen(p, [](const T& previous, const T& next) { ... });
//                                told of each change, not at once; ends with `sub`
//     container.invalidate(p)    one element, a family member, or a whole family
//   WatchedValue<T> (watched_value.h) is the view-model member that keeps a value and calls back.
//
// Rules: publications notify synchronously, in subscription order, when the value differs
// (std::shared_ptr by identity, other values by ==, a type without == always). Notifications
// raised while the container is inside a call are delivered when that outermost call ends, so
// nobody sees a half-updated mix. Invalidate ends the element's build at once: its on-dispose
// callbacks run, its own subscriptions drop, its Ref and holder are no longer mounted (publishing
// then is a StateError); watchers and listeners are told and the next read makes it afresh. A
// disposed holder object stays alive until the container ends, so an operation still awaiting
// can resume safely and find mounted() false.

#include "core/state/async_value.h"
#include "core/state/element.h"
#include "core/state/notifier.h"
#include "core/state/providers.h"
#include "core/state/ref.h"
#include "core/state/subscription.h"
#include "exceptions/exceptions.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarnwick {

namespace state_detail {
template <class P>
concept IsSelection = requires { typename P::Source; };
template <class P>
concept IsFamily = requires(const P& p) { p.familyId(); };
} // namespace state_detail

class ProviderContainer {
public:
    ProviderContainer();
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <class P>
    auto read(const P& provider) -> typename P::Value;
    template <class N>
    N& notifier(const NotifierProvider<N>& provider);
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& provider, F&& callback);
    template <class P>
    void invalidate(const P& provider);

private:
    friend class state_detail::ElementBase;
    friend class state_detail::OperationScope;
    friend class Ref;
    template <class E>
    friend class state_detail::SingleLocator;
    template <class E, class Key>
    friend class state_detail::FamilyLocator;
    template <class N>
    friend class state_detail::HolderElement;

    struct FamilyTableBase {
        virtual ~FamilyTableBase() = default;
        virtual std::vector<state_detail::ElementPtr> elements() const = 0;
    };
    template <class Key>
    struct FamilyTable final : FamilyTableBase {
        std::map<Key, state_detail::ElementPtr> byKey;
        std::vector<state_detail::ElementPtr> elements() const override {
            std::vector<state_detail::ElementPtr> all;
            for (const auto& entry : byKey) all.push_back(entry.second);
            return all;
        }
    };

    state_detail::ElementBase& singleElement(const void* id, const std::function<state_detail::ElementPtr()>& make);
    state_detail::ElementBase* findSingle(const void* id) const;
    template <class Key>
    FamilyTable<Key>& familyTable(const void* familyId);
    FamilyTableBase* findFamily(const void* familyId) const;
    void invalidateFamily(const void* familyId);

    quint64 nextSerial() { return ++m_serial; }
    void enqueue(std::function<void()> job);
    void scheduleDisposeCheck(std::weak_ptr<state_detail::ElementBase> element);
    void retire(std::shared_ptr<void> ref, std::shared_ptr<void> holder);
    void drain();

    int m_depth = 0;
    bool m_draining = false;
    bool m_destroying = false;
    quint64 m_serial = 0;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::weak_ptr<state_detail::ElementBase>> m_disposeCandidates;
    std::unordered_map<const void*, state_detail::ElementPtr> m_elements;
    std::unordered_map<const void*, std::unique_ptr<FamilyTableBase>> m_families;
    std::vector<std::shared_ptr<void>> m_retired;
};

// ---- ProviderContainer templates ----

template <class P>
auto ProviderContainer::read(const P& provider) -> typename P::Value {
    state_detail::OperationScope scope(*this);
    if constexpr (state_detail::IsSelection<P>) {
        return provider.apply(read(provider.provider()));
    } else {
        auto& element = provider.elementIn(*this);
        element.ensureFresh();
        return element.value();
    }
}

template <class N>
N& ProviderContainer::notifier(const NotifierProvider<N>& provider) {
    state_detail::OperationScope scope(*this);
    return provider.elementIn(*this).holder();
}

template <class P, class F>
Subscription ProviderContainer::listen(const P& provider, F&& callback) {
    state_detail::OperationScope scope(*this);
    if constexpr (state_detail::IsSelection<P>) {
        using SourceValue = typename P::Source::Value;
        auto& element = provider.provider().elementIn(*this);
        element.ensureFresh();
        return Subscription(element.addListener(
            [selection = provider, callback = std::forward<F>(callback)](const SourceValue& previous, const SourceValue& next) {
                auto before = selection.apply(previous);
                auto after = selection.apply(next);
                if (!state_detail::sameValue(before, after)) callback(before, after);
            }));
    } else {
        using Value = typename P::Value;
        auto& element = provider.elementIn(*this);
        element.ensureFresh();
        return Subscription(element.addListener(std::function<void(const Value&, const Value&)>(std::forward<F>(callback))));
    }
}

template <class P>
void ProviderContainer::invalidate(const P& provider) {
    state_detail::OperationScope scope(*this);
    if constexpr (state_detail::IsFamily<P>) {
        invalidateFamily(provider.familyId());
    } else if (auto* element = provider.findIn(*this)) {
        element->invalidate();
    }
}

template <class Key>
ProviderContainer::FamilyTable<Key>& ProviderContainer::familyTable(const void* familyId) {
    auto it = m_families.find(familyId);
    if (it == m_families.end()) it = m_families.emplace(familyId, std::make_unique<FamilyTable<Key>>()).first;
    return static_cast<FamilyTable<Key>&>(*it->second);
}

// ---- Ref templates ----

template <class P>
auto Ref::watch(const P& provider) -> typename P::Value {
    requireMounted();
    if (!m_element->allowsWatch()) {
        throw StateError(QStringLiteral("A state holder cannot watch other providers; it reads or listens"));
    }
    state_detail::OperationScope scope(*m_container);
    if constexpr (state_detail::IsSelection<P>) {
        auto& element = provider.provider().elementIn(*m_container);
        using E = std::remove_reference_t<decltype(element)>;
        element.ensureFresh();
        auto selected = provider.apply(element.value());
        m_element->addDependency(element.shared_from_this(),
                                 [selection = provider, last = selected](state_detail::ElementBase& dependency) {
                                     return !state_detail::sameValue(
                                         selection.apply(static_cast<E&>(dependency).value()), last);
                                 });
        return selected;
    } else {
        auto& element = provider.elementIn(*m_container);
        element.ensureFresh();
        m_element->addDependency(element.shared_from_this(), {});
        return element.value();
    }
}

template <class P>
auto Ref::read(const P& provider) -> typename P::Value {
    requireMounted();
    return m_container->read(provider);
}

template <class N>
N& Ref::notifier(const NotifierProvider<N>& provider) {
    requireMounted();
    return m_container->notifier(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F&& callback) {
    requireMounted();
    m_subscriptions.push_back(m_container->listen(provider, std::forward<F>(callback)));
}

template <class P>
void Ref::invalidate(const P& provider) {
    requireMounted();
    m_container->invalidate(provider);
}

// ---- Element and locator templates that need the container ----

namespace state_detail {

template <class N>
void HolderElement<N>::retireBuild(std::shared_ptr<Ref> ref) {
    this->container().retire(std::move(ref), std::move(m_holder));
}

template <class E>
E& SingleLocator<E>::locate(ProviderContainer& container) const {
    return static_cast<E&>(container.singleElement(this, [&] { return ElementPtr(m_make(container)); }));
}

template <class E>
E* SingleLocator<E>::find(ProviderContainer& container) const {
    return static_cast<E*>(container.findSingle(this));
}

template <class E, class Key>
E& FamilyLocator<E, Key>::locate(ProviderContainer& container) const {
    auto& table = container.template familyTable<Key>(m_family.get());
    auto it = table.byKey.find(m_key);
    if (it != table.byKey.end()) return static_cast<E&>(*it->second);
    std::shared_ptr<E> element = m_family->make(container, m_key);
    element->setUnregister([&table, key = m_key] { table.byKey.erase(key); });
    table.byKey.emplace(m_key, element);
    container.scheduleDisposeCheck(element);
    return *element;
}

template <class E, class Key>
E* FamilyLocator<E, Key>::find(ProviderContainer& container) const {
    auto* table = container.findFamily(m_family.get());
    if (!table) return nullptr;
    auto& typed = static_cast<ProviderContainer::FamilyTable<Key>&>(*table);
    auto it = typed.byKey.find(m_key);
    return it == typed.byKey.end() ? nullptr : static_cast<E*>(it->second.get());
}

} // namespace state_detail
} // namespace tarnwick
