// Environment variables read as paths in the platform's own encoding.
#include "platform/environment.h"

#include <cstdlib>
#include <string>
#include <string_view>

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

bool locale_is_italian() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        const std::string_view locale(value);
        // The language is the part before the territory, the code set and the modifier.
        return locale.substr(0, locale.find_first_of("_.@")) == "it";
    }
    return false;
}

std::optional<std::filesystem::path> home_folder() {
#ifdef _WIN32
    return environment_path("USERPROFILE");
#else
    return environment_path("HOME");
#endif
}

} // namespace velkor
