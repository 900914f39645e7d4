/*
 * Takes each identifier from a fresh random UUID, without its braces.
 */
#include "utils/identifiers.h"

#include <QUuid>

namespace tarnwick {

QString newIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace tarnwick
