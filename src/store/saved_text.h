// Saving the received text as a file of its own.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The received text with every line feed turned into CR LF, as text files for the user end
// their lines.
std::string text_with_crlf(std::string_view text);

} // namespace velkor
