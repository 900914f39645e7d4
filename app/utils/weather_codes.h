#pragma once
// WMO weather interpretation codes: condition text and symbol of each code.

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

struct WmoCode {
    int code;
    QString condition;
    QString icon; // emoji
};

// The 28 codes in ascending order.
const QList<WmoCode>& wmoCodes();

// None for none or a code not in the table.
std::optional<QString> wmoCodeToCondition(std::optional<int> code);
std::optional<QString> wmoCodeToIcon(std::optional<int> code);

} // namespace tarnwick
