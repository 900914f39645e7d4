/*
 * Owns the elements, finds them by provider or family address, and runs the work they put off.
 * Elements add jobs and disposal candidates while a call is in progress; drain() works through
 * both when the outermost OperationScope ends, or at once for a job queued outside any scope.
 * Ended builds are parked in m_retired until the destructor.
 */
#include "core/state/provider_container.h"

#include "utils/log.h"

#include <algorithm>

namespace tarnwick {

ProviderContainer::ProviderContainer() = default;

ProviderContainer::~ProviderContainer() {
    // Comes first: from here on enqueue, scheduleDisposeCheck and drain do nothing, so teardown
    // callbacks cannot start new work.
    m_destroying = true;
    std::vector<state_detail::ElementPtr> all;
    for (const auto& entry : m_elements) all.push_back(entry.second);
    for (const auto& family : m_families) {
        for (auto& element : family.second->elements()) all.push_back(std::move(element));
    }
    // Latest first, so what was made on behalf of others goes after them.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->serial() > b->serial(); });
    for (const auto& element : all) element->teardown();
    m_jobs.clear();
    m_disposeCandidates.clear();
    all.clear();
    m_elements.clear();
    m_families.clear();
    m_retired.clear();
}

// The id is the address of the provider's locator, so that object must stay in place while its
// element exists. The new element is not built yet, and is dropped when the call ends if it is
// auto-dispose and unused.
state_detail::ElementBase& ProviderContainer::singleElement(const void* id,
                                                            const std::function<state_detail::ElementPtr()>& make) {
    auto it = m_elements.find(id);
    if (it != m_elements.end()) return *it->second;
    state_detail::ElementPtr element = make();
    element->setUnregister([this, id] { m_elements.erase(id); });
    m_elements.emplace(id, element);
    scheduleDisposeCheck(element);
    return *element;
}

// Creates nothing, so invalidating a provider that was never read has no effect.
state_detail::ElementBase* ProviderContainer::findSingle(const void* id) const {
    auto it = m_elements.find(id);
    return it == m_elements.end() ? nullptr : it->second.get();
}

ProviderContainer::FamilyTableBase* ProviderContainer::findFamily(const void* familyId) const {
    auto it = m_families.find(familyId);
    return it == m_families.end() ? nullptr : it->second.get();
}

void ProviderContainer::invalidateFamily(const void* familyId) {
    auto* table = findFamily(familyId);
    if (!table) return;
    state_detail::OperationScope scope(*this);
    // elements() returns a copy that shares ownership, and the scope delays listeners until every
    // member is invalidated.
    for (const auto& element : table->elements()) element->invalidate();
}

void ProviderContainer::enqueue(std::function<void()> job) {
    if (m_destroying) return;
    m_jobs.push_back(std::move(job));
    // A publication from outside any container call (a resumed coroutine) is delivered at once.
    if (m_depth == 0) drain();
}

void ProviderContainer::scheduleDisposeCheck(std::weak_ptr<state_detail::ElementBase> element) {
    if (m_destroying) return;
    m_disposeCandidates.push_back(std::move(element));
}

// Entries are only added until the container ends; an element without a holder passes null, which
// is not stored.
void ProviderContainer::retire(std::shared_ptr<void> ref, std::shared_ptr<void> holder) {
    m_retired.push_back(std::move(ref));
    if (holder) m_retired.push_back(std::move(holder));
}

void ProviderContainer::drain() {
    if (m_draining || m_destroying) return;
    m_draining = true;
    ++m_depth;
    for (;;) {
        if (!m_jobs.empty()) {
            // Moved out before it runs, because a job may queue more; those are taken by this same
            // loop.
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            try {
                job();
            } catch (...) {
                Log::error(QStringLiteral("State"), QStringLiteral("A state listener failed"), std::current_exception());
            }
            continue;
        }
        // Reached only with no jobs left, so a listener can still start using an element before it
        // is judged. Disposing A may make its input B a candidate, which the next round handles.
        if (!m_disposeCandidates.empty()) {
            auto candidates = std::move(m_disposeCandidates);
            m_disposeCandidates.clear();
            for (const auto& weak : candidates) {
                if (auto element = weak.lock(); element && element->canAutoDispose()) element->dispose();
            }
            continue;
        }
        break;
    }
    --m_depth;
    m_draining = false;
}

} // namespace tarnwick
