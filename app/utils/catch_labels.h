#pragma once

#include <QString>

namespace tarnwick {

// "1 catch", "0 catches", "2 catches".
QString catchCountLabel(int n);

} // namespace tarnwick
