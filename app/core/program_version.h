#pragma once
// The program's version and build number, as the build sets them (CMake's project version and
// TARNWICK_BUILD_NUMBER): the one source of what the About page shows and what every request to
// the web service names as its sender.

#include <QString>

namespace tarnwick {

class ProgramVersion {
public:
    // "1.0.0"
    static QString version();
    // "1"
    static QString build();
};

} // namespace tarnwick
