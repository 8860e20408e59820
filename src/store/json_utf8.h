// UTF-8 well-formedness as JSON text requires it: no overlong forms, no surrogates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace velkor {

// Bytes of the well-formed character starting at `pos`, or 0 when the bytes there are not one.
size_t utf8_character_length(std::string_view text, size_t pos);

} // namespace velkor
