// The version number the build passes in, whole and as major.minor.
#include "base/version.h"

namespace velkor {

std::string_view program_version() {
    return VELKOR_VERSION; // from project(velkor VERSION ...) in CMakeLists.txt
}

std::string_view program_version_major_minor() {
    const std::string_view full = program_version();
    const size_t first_dot = full.find('.');
    if (first_dot == std::string_view::npos) return full;
    return full.substr(0, full.find('.', first_dot + 1));
}

} // namespace velkor
