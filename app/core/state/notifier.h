#pragma once
// Base of every state holder (…Notifier): keeps one published value and tells the container of
// each new one. Made by its provider's factory with the Ref the factory is given.

#include "core/state/element.h"
#include "core/state/ref.h"
#include "exceptions/exceptions.h"

#include <utility>

namespace tarnwick {

template <class N>
class NotifierProvider;
namespace state_detail {
template <class N>
class HolderElement;
}

template <class S>
class Notifier {
public:
    using State = S;

    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    const S& state() const { return m_state; }
    // False once the holder's provider was invalidated or the container is gone. An operation
    // that awaited may resume after that; it must not publish then.
    bool mounted() const { return m_ref->mounted(); }

protected:
    Notifier(Ref& ref, S initial)
        : m_ref(&ref),
          m_element(&static_cast<state_detail::Element<S>&>(ref.holderElement(typeid(S)))),
          m_state(std::move(initial)) {
        m_element->publish(m_state);
    }

    // Publishes when the value differs (shared values by identity, plain values by ==): every
    // listener is told synchronously, in subscription order, and watchers are marked for
    // recomputation. Raises StateError once the holder is disposed.
    void setState(S next) {
        if (!m_ref->mounted()) {
            throw StateError(QStringLiteral("Cannot publish into a disposed state holder"));
        }
        if (state_detail::sameValue(m_state, next)) return;
        m_state = std::move(next);
        m_element->publish(m_state);
    }

    // For reading and listening to other providers; usable while mounted.
    Ref& ref() const { return *m_ref; }

private:
    template <class N>
    friend class state_detail::HolderElement;
    bool madeWith(const Ref& ref) const { return m_ref == &ref; }

    Ref* m_ref;
    state_detail::Element<S>* m_element;
    S m_state;
};

// The holder of a plain settable value (a tab index, a filter choice); see StateProvider.
template <class T>
class ValueNotifier : public Notifier<T> {
public:
    ValueNotifier(Ref& ref, T initial) : Notifier<T>(ref, std::move(initial)) {}
    void set(T value) { this->setState(std::move(value)); }
};

} // namespace tarnwick
