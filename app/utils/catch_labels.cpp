/*
 * Joins a count and its noun; only exactly 1 takes the singular.
 */
#include "utils/catch_labels.h"

namespace tarnwick {

QString catchCountLabel(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" catch") : QStringLiteral(" catches"));
}

} // namespace tarnwick
