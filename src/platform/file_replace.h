// Replacing a file's whole content without ever leaving it half written.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace velkor {

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it
// over `path`: a crash or a full disk leaves either the old or the new content, whole.
// Returns the operating system's error text on failure.
ErrorText replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

} // namespace velkor
