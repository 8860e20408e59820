// Replacing a file's whole content without ever leaving it half written.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace velkor {

// The file a path names once every symbolic link on the way is followed: the path itself
// when it is no link, the final target (which may not exist) otherwise.
std::filesystem::path follow_links(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path` (beside the file a link points to, which
// keeps the link), flushes it to the disk and renames it over that file: a crash or a full
// disk leaves either the old or the new content, whole. Returns the operating system's error
// text on failure.
ErrorText replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

} // namespace velkor
