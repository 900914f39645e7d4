/*
 * Recomputes provider values lazily over a graph of elements. A change or an invalidate only
 * pushes marks down to the watchers; values are pulled later, when ensureFresh brings the inputs
 * up to date and compares the versions noted at watch time with the current ones. An element with
 * listeners queues such a pull itself. Notifications and disposal checks collect in the container
 * and run when the outermost OperationScope closes, after the graph has been updated.
 */
#include "core/state/element.h"

#include "core/state/provider_container.h"
#include "utils/log.h"

#include <algorithm>

namespace tarnwick::state_detail {

OperationScope::OperationScope(ProviderContainer& container) : m_container(container) {
    ++m_container.m_depth;
}

// Inner scopes only count down; the one that brings the depth to 0 delivers the queue. drain()
// raises the depth itself, so scopes opened by its jobs do not start another round.
OperationScope::~OperationScope() {
    if (--m_container.m_depth == 0) m_container.drain();
}

ElementBase::ElementBase(ProviderContainer& container, Lifetime lifetime)
    : m_container(container), m_lifetime(lifetime), m_serial(container.nextSerial()) {}

// A Subscription can hold a record longer than the element lives, so the records must not keep
// pointing here.
ElementBase::~ElementBase() {
    for (const auto& record : m_listeners) record->owner = nullptr;
}

void ElementBase::ensureFresh() {
    if (m_building) {
        throw StateError(QStringLiteral("A provider depends on itself"));
    }
    if (m_disposed) {
        throw StateError(QStringLiteral("A disposed provider element was read"));
    }
    if (m_freshness == Freshness::Fresh) return;
    if (m_freshness == Freshness::Check) {
        // Only a watched value that really changed (by the publication rule, or by its selection)
        // makes a recomputation; bring each one up to date first, in the order they were watched.
        bool anyChanged = false;
        // Stops at the first change: a rebuild may no longer watch the later inputs, so they are
        // not computed for nothing.
        for (std::size_t i = 0; i < m_dependencies.size() && !anyChanged; ++i) {
            m_dependencies[i].element->ensureFresh();
            anyChanged = changed(m_dependencies[i]);
        }
        if (!anyChanged) {
            m_freshness = Freshness::Fresh;
            return;
        }
    }
    rebuild();
}

// With a selection, an input that went from version 4 to 5 with an equal selected part counts as
// unchanged, and 5 is noted.
bool ElementBase::changed(Dependency& dependency) {
    if (dependency.element->m_version == dependency.version) return false;
    if (!dependency.selectionChanged) return true;
    if (dependency.selectionChanged(*dependency.element)) return true;
    // The selected part is the same: remember the new version so the selection is not asked again.
    dependency.version = dependency.element->m_version;
    return false;
}

void ElementBase::rebuild() {
    // Holds listener callbacks back until m_building is false again; one that read this element
    // during the build would get a StateError.
    OperationScope scope(m_container);
    if (m_refreshNext && inputChangedSinceInvalidate()) m_refreshNext = false;
    m_watchedBeforeInvalidate.clear();
    endBuild();
    auto ref = std::make_shared<Ref>(this, &m_container);
    m_ref = ref;
    // Set aside, not dropped yet: an auto-dispose input that the new build watches again keeps its
    // edge throughout.
    std::vector<Dependency> previous = std::move(m_dependencies);
    m_dependencies.clear();
    m_building = true;
    m_inputChangedWhileBuilding = false;
    bool valueDiffers = false;
    try {
        valueDiffers = runBuild(*ref);
    } catch (...) {
        m_building = false;
        dropDependencies(previous);
        // The next read tries again. Inputs watched before the throw stay in m_dependencies, so a
        // change in one still reaches markCheck and can queue a retry for waiting listeners.
        m_freshness = Freshness::Stale;
        throw;
    }
    m_building = false;
    dropDependencies(previous);
    m_freshness = Freshness::Fresh;
    if (valueDiffers) valueChanged();
    // Needs the Fresh state set above, since markCheck returns early on any other and would not
    // mark the watchers. The flag can also come from an input that was itself rebuilt as this
    // build watched it; its noted version then matches, and the next check ends without a rebuild.
    if (std::exchange(m_inputChangedWhileBuilding, false)) markCheck();
}

bool ElementBase::inputChangedSinceInvalidate() {
    for (WatchedBefore& before : m_watchedBeforeInvalidate) {
        const ElementPtr input = before.element.lock();
        // A disposed input comes back as a new element: its value is not the one last used.
        if (!input || input->m_disposed) return true;
        try {
            input->ensureFresh();
        } catch (...) {
            return true; // the build reads it again and meets the same error
        }
        if (input->m_version == before.version) continue;
        if (!before.selectionChanged || before.selectionChanged(*input)) return true;
    }
    return false;
}

// m_ref is emptied before unmount runs, so a callback that comes back here finds no build to end
// twice.
void ElementBase::endBuild() {
    if (auto ref = std::exchange(m_ref, nullptr)) {
        ref->unmount();
        retireBuild(std::move(ref));
    }
}

void ElementBase::invalidate() {
    if (m_building) {
        throw StateError(QStringLiteral("A provider cannot be invalidated while it is being built"));
    }
    if (m_disposed) return;
    OperationScope scope(m_container);
    endBuild();
    std::vector<Dependency> previous = std::move(m_dependencies);
    m_dependencies.clear();
    dropDependencies(previous);
    // A second invalidate before the next build finds m_dependencies empty and adds nothing, so
    // the records keep the versions the last build used.
    for (const Dependency& dependency : previous)
        m_watchedBeforeInvalidate.push_back(WatchedBefore{dependency.element, dependency.version, dependency.selectionChanged});
    m_refreshNext = true;
    m_freshness = Freshness::Stale;
    // The version is not raised, so watchers are only marked for a check: if the next build gives
    // an equal value, they are not recomputed.
    for (ElementBase* dependent : std::vector<ElementBase*>(m_dependents)) dependent->markCheck();
    if (!m_listeners.empty()) scheduleFlush();
    scheduleDisposeCheck();
}

void ElementBase::dispose() {
    if (m_disposed) return;
    OperationScope scope(m_container);
    endBuild();
    std::vector<Dependency> previous = std::move(m_dependencies);
    m_dependencies.clear();
    dropDependencies(previous);
    m_disposed = true;
    // Taken out of the member first: the call erases the container's entry, which may be the last
    // owner of this element, so no member may be touched after it.
    if (m_unregister) std::exchange(m_unregister, nullptr)();
}

// Meant for all elements going together: edges are cleared without telling the other side, no
// disposal check is scheduled and m_unregister is not called.
void ElementBase::teardown() {
    endBuild();
    for (const auto& record : m_listeners) record->owner = nullptr;
    m_listeners.clear();
    m_dependencies.clear();
    m_watchedBeforeInvalidate.clear();
    m_dependents.clear();
    m_disposed = true;
}

void ElementBase::valueChanged() {
    ++m_version;
    for (ElementBase* dependent : std::vector<ElementBase*>(m_dependents)) dependent->markCheck();
}

void ElementBase::markCheck() {
    if (m_building) {
        // An input changed after this build read it: the build's result is already out of date.
        m_inputChangedWhileBuilding = true;
        return;
    }
    // This also ends repeated walks: if B and C both watch A, and D watches both, a change of A
    // marks D through B, and the mark arriving through C stops here.
    if (m_freshness != Freshness::Fresh) {
        // Its watchers were marked when it was; its listeners may still wait for a value that
        // failed to build.
        if (!m_listeners.empty()) scheduleFlush();
        return;
    }
    m_freshness = Freshness::Check;
    if (!m_listeners.empty()) scheduleFlush();
    for (ElementBase* dependent : std::vector<ElementBase*>(m_dependents)) dependent->markCheck();
}

// Several marks can queue several jobs; once one has succeeded, the others find the element Fresh
// and do nothing. A build error ends up in the log of drain().
void ElementBase::scheduleFlush() {
    // Listeners are told of a derived value's change without waiting for a read.
    std::weak_ptr<ElementBase> weak = weak_from_this();
    enqueue([weak] {
        auto element = weak.lock();
        if (!element || element->m_disposed || element->m_listeners.empty()) return;
        element->ensureFresh();
    });
}

// The dependency must be fresh already, so that the version taken here belongs to the value the
// caller reads. An input watched twice gets two entries here but one back edge.
void ElementBase::addDependency(ElementPtr dependency, std::function<bool(ElementBase&)> selectionChanged) {
    dependency->addDependent(this);
    const quint64 version = dependency->m_version;
    m_dependencies.push_back(Dependency{std::move(dependency), version, std::move(selectionChanged)});
}

// If previous holds A and B and the new build watched A and C, only B is released. Callers that
// cleared m_dependencies first release every input.
void ElementBase::dropDependencies(const std::vector<Dependency>& previous) {
    for (const auto& old : previous) {
        const bool stillWatched = std::any_of(m_dependencies.begin(), m_dependencies.end(),
                                              [&](const Dependency& current) { return current.element == old.element; });
        if (!stillWatched) old.element->removeDependent(this);
    }
}

void ElementBase::addDependent(ElementBase* dependent) {
    if (std::find(m_dependents.begin(), m_dependents.end(), dependent) == m_dependents.end()) {
        m_dependents.push_back(dependent);
    }
}

void ElementBase::removeDependent(ElementBase* dependent) {
    auto it = std::find(m_dependents.begin(), m_dependents.end(), dependent);
    if (it == m_dependents.end()) return;
    m_dependents.erase(it);
    scheduleDisposeCheck();
}

void ElementBase::addListenerRecord(std::shared_ptr<ListenerRecord> record) {
    record->owner = this;
    m_listeners.push_back(std::move(record));
}

void ElementBase::removeListener(ListenerRecord* record) {
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                           [record](const std::shared_ptr<ListenerRecord>& entry) { return entry.get() == record; });
    if (it == m_listeners.end()) return;
    // Cleared before the erase, which may free the record; a notification already queued sees the
    // changed owner and is skipped.
    record->owner = nullptr;
    OperationScope scope(m_container);
    m_listeners.erase(it);
    scheduleDisposeCheck();
}

// Asked when the queue drains, not when the check is scheduled, so an element that gained a
// listener or watcher in between stays.
bool ElementBase::canAutoDispose() const {
    return m_lifetime == Lifetime::AutoDispose && !m_disposed && !m_building && m_listeners.empty() &&
           m_dependents.empty();
}

void ElementBase::scheduleDisposeCheck() {
    if (m_lifetime == Lifetime::AutoDispose) m_container.scheduleDisposeCheck(weak_from_this());
}

void ElementBase::enqueue(std::function<void()> job) {
    m_container.enqueue(std::move(job));
}

} // namespace tarnwick::state_detail
