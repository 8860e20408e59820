// Whole-file reading with the operating system's own error text on failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace velkor {

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path);

// Opens with the platform's native path encoding, so non-ASCII names work on Windows.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// The operating system's text for an errno value, e.g. "No such file or directory".
std::string system_error_text(int error_number);
// The same as an error value.
Error system_error(int error_number);

} // namespace velkor
