#pragma once
// Identifiers of records and copied photos: random version-4 UUIDs in their 36-character form.

#include <QString>

namespace tarnwick {

QString newIdentifier();

} // namespace tarnwick
