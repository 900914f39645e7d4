#pragma once
// The view-model side of a provider: keeps its current value and calls back after each change,
// typically to emit a property's NOTIFY signal:
//
//     class HomeScreenModel : public QObject {
//         Q_OBJECT
//         Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
//     public:
//         explicit HomeScreenModel(ProviderContainer& container, QObject* parent = nullptr)
//             : QObject(parent),
//               m_pendingCount(container, pendingPhotoCountProvider, [this] { emit pendingCountChanged(); }) {}
//         int pendingCount() const { return m_pendingCount.value(); }
//     signals:
//         void pendingCountChanged();
//     private:
//         WatchedValue<int> m_pendingCount;
//     };
//
// Listening ends when the member is destroyed (with its view-model). Works with selections:
// WatchedValue<ThemeMode>(container, settingsProvider.select(...), ...).

#include "core/state/provider_container.h"

#include <functional>
#include <optional>
#include <utility>

namespace tarnwick {

template <class V>
class WatchedValue {
public:
    template <class P>
    WatchedValue(ProviderContainer& container, const P& provider, std::function<void()> onChange = {})
        : m_onChange(std::move(onChange)) {
        static_assert(std::is_same_v<typename P::Value, V>, "WatchedValue<V> needs a provider whose value is V");
        // Listen first: an auto-dispose value then stays alive for the read.
        m_subscription = container.listen(provider, [this](const V&, const V& next) {
            m_value = next;
            if (m_onChange) m_onChange();
        });
        m_value = container.read(provider);
    }
    WatchedValue(const WatchedValue&) = delete;
    WatchedValue& operator=(const WatchedValue&) = delete;

    const V& value() const { return *m_value; }

private:
    std::function<void()> m_onChange;
    std::optional<V> m_value;
    Subscription m_subscription;
};

} // namespace tarnwick
