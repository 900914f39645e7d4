#pragma once
// The inside of the state container: one element per provider (or per family key) with its value,
// the graph edges to what it watches and to what watches it, and its listeners. Only the container,
// Ref, Notifier and the provider handles use this; application code never names it.

#include <QtGlobal>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarnwick {

class ProviderContainer;
class Ref;

// Whether an element is dropped as soon as nothing listens to it or watches it.
enum class Lifetime { KeepAlive, AutoDispose };

namespace state_detail {

// Publication rule: shared values (std::shared_ptr) by identity, plain values by ==, and a type
// without == (a state record) is a new value every time.
template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return false;
    }
}

class ElementBase;
using ElementPtr = std::shared_ptr<ElementBase>;

// One listener of an element; owner is null once cancelled (or once the container is gone).
struct ListenerRecord {
    virtual ~ListenerRecord() = default;
    ElementBase* owner = nullptr;
};

template <class T>
struct TypedListener final : ListenerRecord {
    std::function<void(const T& previous, const T& next)> callback;
};

// Keeps the container's queued notifications and disposals for the end of the outermost call.
class OperationScope {
public:
    explicit OperationScope(ProviderContainer& container);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    ProviderContainer& m_container;
};

class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderContainer& container, Lifetime lifetime);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    // Brings the value up to date: rebuilds when never built, invalidated, or when a watched
    // value really changed since the last build.
    void ensureFresh();
    // Ends the current build at once (on-dispose callbacks, subscriptions, mounted false) and
    // tells the watchers; the next read builds afresh.
    void invalidate();
    // Drops an auto-dispose element that nothing watches.
    void dispose();
    // Container shutdown.
    void teardown();

    void addDependency(ElementPtr dependency, std::function<bool(ElementBase&)> selectionChanged);
    void removeListener(ListenerRecord* record);
    bool canAutoDispose() const;

    bool isBuilding() const { return m_building; }
    bool isDisposed() const { return m_disposed; }
    quint64 version() const { return m_version; }
    quint64 serial() const { return m_serial; }
    ProviderContainer& container() const { return m_container; }
    const std::shared_ptr<Ref>& currentRef() const { return m_ref; }
    // How the container finds the element, so disposal can remove it.
    void setUnregister(std::function<void()> unregister) { m_unregister = std::move(unregister); }

    // The holder's state type for holder elements, else null.
    virtual const std::type_info* holderStateType() const { return nullptr; }
    // Holders keep no watched inputs: they read and listen.
    virtual bool allowsWatch() const { return true; }

protected:
    // Builds a fresh value; true when it differs from the one before (listeners already queued).
    virtual bool runBuild(Ref& ref) = 0;
    // The build's Ref is over; holders keep their holder alive for work still awaiting.
    virtual void retireBuild(std::shared_ptr<Ref> ref) { Q_UNUSED(ref); }

    // After a new value: bumps the version and marks every watcher, transitively, for a check.
    void valueChanged();
    void enqueue(std::function<void()> job);
    void addListenerRecord(std::shared_ptr<ListenerRecord> record);
    std::vector<std::shared_ptr<ListenerRecord>> listenersSnapshot() const { return m_listeners; }
    // Set by invalidate: an async value keeps showing the old result until the repeat ends.
    bool takeRefreshRequest() { return std::exchange(m_refreshNext, false); }

private:
    enum class Freshness { Fresh, Check, Stale };
    struct Dependency {
        ElementPtr element;
        quint64 version;
        std::function<bool(ElementBase&)> selectionChanged; // empty: any new value counts
    };

    // What an invalidate stopped watching, kept only to tell at the next build whether an input
    // changed meanwhile (then the repeat shows loading, not the old result).
    struct WatchedBefore {
        std::weak_ptr<ElementBase> element;
        quint64 version;
        std::function<bool(ElementBase&)> selectionChanged;
    };

    void rebuild();
    bool inputChangedSinceInvalidate();
    void endBuild();
    void markCheck();
    void scheduleFlush();
    void dropDependencies(const std::vector<Dependency>& previous);
    void addDependent(ElementBase* dependent);
    void removeDependent(ElementBase* dependent);
    void scheduleDisposeCheck();
    static bool changed(Dependency& dependency);

    ProviderContainer& m_container;
    Lifetime m_lifetime;
    quint64 m_serial;
    quint64 m_version = 0;
    Freshness m_freshness = Freshness::Stale;
    bool m_building = false;
    bool m_disposed = false;
    bool m_refreshNext = false;
    bool m_inputChangedWhileBuilding = false;
    std::shared_ptr<Ref> m_ref;
    std::vector<Dependency> m_dependencies;
    std::vector<WatchedBefore> m_watchedBeforeInvalidate;
    std::vector<ElementBase*> m_dependents;
    std::vector<std::shared_ptr<ListenerRecord>> m_listeners;
    std::function<void()> m_unregister;
};

// An element whose value has type T.
template <class T>
class Element : public ElementBase {
public:
    using ElementBase::ElementBase;

    // Valid after ensureFresh().
    const T& value() const { return *m_value; }

    // A new value from a holder or a finished async computation. While the element is being built
    // the value is only set: the build's end compares and tells.
    void publish(T next) {
        if (isBuilding()) {
            m_value = std::move(next);
            return;
        }
        OperationScope scope(container());
        if (m_value && sameValue(*m_value, next)) return;
        std::optional<T> previous = std::exchange(m_value, std::move(next));
        if (previous) notifyListeners(*previous, *m_value);
        valueChanged();
    }

    std::shared_ptr<ListenerRecord> addListener(std::function<void(const T&, const T&)> callback) {
        auto record = std::make_shared<TypedListener<T>>();
        record->callback = std::move(callback);
        addListenerRecord(record);
        return record;
    }

protected:
    // Makes the value of a fresh build into m_value; previous is the value before it.
    virtual void produce(Ref& ref, const std::optional<T>& previous) = 0;

    bool runBuild(Ref& ref) final {
        std::optional<T> previous = std::move(m_value);
        m_value.reset();
        try {
            produce(ref, previous);
        } catch (...) {
            m_value = std::move(previous);
            throw;
        }
        if (!previous) return true;
        if (sameValue(*previous, *m_value)) return false;
        notifyListeners(*previous, *m_value);
        return true;
    }

    std::optional<T> m_value;

private:
    void notifyListeners(const T& previous, const T& next) {
        const auto listeners = listenersSnapshot();
        if (listeners.empty()) return;
        auto change = std::make_shared<const std::pair<T, T>>(previous, next);
        for (const auto& record : listeners) {
            enqueue([this, record, change] {
                // Skipped when cancelled after the change was queued.
                if (record->owner != this) return;
                static_cast<TypedListener<T>&>(*record).callback(change->first, change->second);
            });
        }
    }
};

} // namespace state_detail
} // namespace tarnwick
