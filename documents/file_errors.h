// Why a file could not be read or written, in Japanese, from the system's error number.
#pragma once

#include <string>

namespace rv {

enum class FileAccess { Read, Write };

// The cause for errno `error_number`: "ﾃﾞｨｽｸの空き領域が足りません", "書き込む権限がありません" …
std::string FileErrorCause(int error_number, FileAccess access);

}  // namespace rv
