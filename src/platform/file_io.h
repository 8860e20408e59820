// Whole-file reading and writing with the operating system's own error text on failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velkor {

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path);

// Whether a write returns once the operating system has the data (Cached) or only once it
// has reached the disk (OnDisk), which a file that must survive a power cut needs.
enum class Durability { Cached, OnDisk };

// Writes all of `bytes` to a file opened for writing, then closes it.
ErrorText write_and_close(std::FILE* file, std::string_view bytes, Durability durability);

// Creates the file or replaces its content in place with `bytes`.
ErrorText write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Moves a file opened for reading to `offset` bytes from its start, beyond 2 GiB too.
ErrorText seek_file(std::FILE* file, uint64_t offset);

// The length of an open regular file in bytes (the position moves to its end).
Result<uint64_t> file_length(std::FILE* file);

// Opens with the platform's native path encoding, so non-ASCII names work on Windows.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// The operating system's text for an errno value, e.g. "No such file or directory".
std::string system_error_text(int error_number);
// The same as an error value.
Error system_error(int error_number);

// errno after a failed call as an error value; an input/output error when the call did not
// set it.
Error last_system_error();

} // namespace velkor
