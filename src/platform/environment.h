// Reading the process environment.
#pragma once

#include <filesystem>
#include <optional>

namespace velkor {

// The value of an environment variable taken as a path, in the platform's native encoding so
// that user folders with non-ASCII names work on Windows. nullopt when unset or empty.
std::optional<std::filesystem::path> environment_path(const char* name);

// Whether the user's locale asks for Italian messages: the first of LC_ALL, LC_MESSAGES and
// LANG that is set names the language ("it", "it_IT.UTF-8", "it_CH@euro", ...).
bool locale_is_italian();

// The user's home folder (HOME, or USERPROFILE on Windows); nullopt when unknown.
std::optional<std::filesystem::path> home_folder();

} // namespace velkor
