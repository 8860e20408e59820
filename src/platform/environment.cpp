// Environment variables read as paths in the platform's own encoding.
#include "platform/environment.h"

#include <cstdlib>
#include <string>

namespace velkor {

std::optional<std::filesystem::path> environment_path(const char* name) {
#ifdef _WIN32
    // The narrow environment is in the ANSI code page; the wide one keeps every character.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide_name.c_str());
#else
    const char* value = std::getenv(name);
#endif
    if (value == nullptr || *value == 0) return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> home_folder() {
#ifdef _WIN32
    return environment_path("USERPROFILE");
#else
    return environment_path("HOME");
#endif
}

} // namespace velkor
