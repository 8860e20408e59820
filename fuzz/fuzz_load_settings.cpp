// libFuzzer entry: any bytes as a settings file. Whatever reads must be written so that it
// reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<velkor::Settings> settings = velkor::parse_settings(text);
    if (!settings) return 0;
    const std::string written = velkor::write_settings_json(*settings);
    const std::optional<velkor::Settings> reread = velkor::parse_settings(written);
    if (!reread || !(*reread == *settings)) std::abort();
    // The written form is canonical: writing it again changes nothing.
    if (velkor::write_settings_json(*reread) != written) std::abort();
    return 0;
}
