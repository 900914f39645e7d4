#include "core/program_version.h"

namespace tarnwick {

// Set by the build on this one source, so a new version rebuilds nothing else.
QString ProgramVersion::version() { return QStringLiteral(TARNWICK_VERSION); }

QString ProgramVersion::build() { return QStringLiteral(TARNWICK_BUILD_NUMBER); }

} // namespace tarnwick
