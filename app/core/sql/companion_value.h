#pragma once
// One value of a companion (a partial row for an insert or update): absent, or present. For a
// nullable column the present value may itself be none, which writes NULL.

#include <QString>

#include <optional>
#include <utility>

namespace tarnwick {

template <typename T>
class CompanionValue {
public:
    CompanionValue() = default;
    CompanionValue(T value) : m_value(std::move(value)) {}
    static CompanionValue absent() { return {}; }

    bool isPresent() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }

    bool operator==(const CompanionValue&) const = default;

private:
    std::optional<T> m_value;
};

} // namespace tarnwick
