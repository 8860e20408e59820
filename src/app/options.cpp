// Reading the command-line options.
#include "app/options.h"

#include <algorithm>

namespace velkor {

namespace {

std::optional<std::string> value_after(const std::vector<std::string>& arguments,
                                       std::initializer_list<const char*> names) {
    const auto found = std::find_if(arguments.begin(), arguments.end(), [&](const std::string& a) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return a == name; });
    });
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    return *(found + 1);
}

} // namespace

StartupOptions parse_options(const std::vector<std::string>& arguments) {
    return {value_after(arguments, {"--screenshot"}), value_after(arguments, {"--wav", "/w"})};
}

} // namespace velkor
