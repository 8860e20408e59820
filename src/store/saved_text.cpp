// The received text with CR LF line ends, as the saved file holds it.
#include "store/saved_text.h"

namespace velkor {

std::string text_with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace velkor
