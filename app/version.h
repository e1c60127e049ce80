// The program's version, one number kept in the build description (CMake's project version).
#pragma once

#include <QString>

namespace rv {

inline QString ProgramVersion() { return QStringLiteral(RANOVEH_VERSION); }

}  // namespace rv
