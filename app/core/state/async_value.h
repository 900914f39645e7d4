#pragma once
// The value of an async provider: still loading, a result, or an error. After an invalidate the
// previous result or error stays while the repeat runs (isRefreshing).

#include "exceptions/exceptions.h"

#include <QString>

#include <exception>
#include <utility>
#include <variant>

namespace tarnwick {

template <class T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue result;
        result.m_content.template emplace<1>(std::move(value));
        return result;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue result;
        result.m_content.template emplace<2>(std::move(error));
        return result;
    }

    // Nothing to show yet: the first computation, or a new one after an input changed.
    bool isLoading() const { return m_content.index() == 0; }
    bool hasValue() const { return m_content.index() == 1; }
    bool hasError() const { return m_content.index() == 2; }
    // A repeat after an invalidate runs; the value or error shown is the previous one.
    bool isRefreshing() const { return m_refreshing; }

    // Raises StateError when there is no value.
    const T& value() const {
        if (!hasValue()) throw StateError(QStringLiteral("The async value holds no result"));
        return std::get<1>(m_content);
    }
    T valueOr(T fallback) const { return hasValue() ? std::get<1>(m_content) : std::move(fallback); }
    std::exception_ptr error() const { return hasError() ? std::get<2>(m_content) : nullptr; }
    QString errorText() const { return hasError() ? tarnwick::errorText(std::get<2>(m_content)) : QString(); }

    AsyncValue asRefreshing() const {
        AsyncValue copy = *this;
        copy.m_refreshing = true;
        return copy;
    }

private:
    AsyncValue() = default;

    std::variant<std::monostate, T, std::exception_ptr> m_content;
    bool m_refreshing = false;
};

} // namespace tarnwick
