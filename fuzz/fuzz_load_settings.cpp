// libFuzzer entry: any bytes as a settings file. Whatever reads, with or without values that
// took their defaults, must be written so that it reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<velkor::ParsedSettings> parsed = velkor::read_settings_json(text);
    if (!parsed) return 0;
    const velkor::Settings& settings = parsed->settings;
    const std::string written = velkor::write_settings_json(settings);
    // What was written must read back whole: no key of it may need its default.
    const std::optional<velkor::ParsedSettings> reread = velkor::read_settings_json(written);
    if (!reread || !(reread->settings == settings) || !reread->defaulted_keys.empty()) std::abort();
    // The written form is canonical: writing it again changes nothing.
    if (velkor::write_settings_json(reread->settings) != written) std::abort();
    return 0;
}
