// Reading the process environment.
#pragma once

#include <filesystem>
#include <optional>

namespace velkor {

// The value of an environment variable taken as a path, in the platform's native encoding so
// that user folders with non-ASCII names work on Windows. nullopt when unset or empty.
std::optional<std::filesystem::path> environment_path(const char* name);

// The user's home folder (HOME, or USERPROFILE on Windows); nullopt when unknown.
std::optional<std::filesystem::path> home_folder();

} // namespace velkor
