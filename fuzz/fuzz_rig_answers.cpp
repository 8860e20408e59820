// libFuzzer entry: any bytes as what the radio's daemon sends, taken answer by answer in the
// order the link asks (frequency, mode, CW pitch, and again), arriving in pieces of a size the
// first byte chooses. An answer read is always one the link can use, an unfinished answer
// takes nothing, a finished one takes whole lines from the front, and the text of a failure
// is clean once cut for the status line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "station/rig_protocol.h"

namespace {

using velkor::RigAnswer;
using velkor::RigMode;

void require(bool condition) {
    if (!condition) std::abort();
}

void check_shown(const std::string& detail) {
    constexpr size_t kCount = 40;
    const std::string shown = velkor::printable_excerpt(detail, kCount);
    size_t characters = 0;
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7F);
        characters += (byte & 0xC0) != 0x80;
    }
    require(characters <= kCount + 1); // and the ellipsis
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes one answer, feeding `rest` piece by piece; false once the bytes run out or the link
// would hang up on a peer that never ends its line.
template <class T, class Take, class Check>
bool take_checked(std::string& received, std::string_view& rest, size_t piece, Take take,
                  Check check) {
    for (;;) {
        const std::string before = received;
        RigAnswer<T> answer = take(received);
        if (!answer.complete) {
            require(received == before);
            if (rest.empty()) return false;
            const size_t count = std::min(piece, rest.size());
            received.append(rest.substr(0, count));
            rest.remove_prefix(count);
            continue;
        }
        require(received.size() <= before.size());
        const size_t used = before.size() - received.size();
        require(std::string_view(before).substr(used) == received);
        if (answer.result.ok())
            check(*answer.result.value);
        else
            check_shown(answer.result.error.detail);
        if (used == 0) {
            require(!answer.result.ok());
            return false;
        }
        require(before[used - 1] == '\n');
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 16 + 1;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string received;
    const auto check_frequency = [](double hz) {
        require(std::isfinite(hz) && hz > 0.0 && hz <= velkor::kHighestDialHz);
    };
    const auto check_mode = [](const RigMode& mode) {
        require(!mode.name.empty() && is_letter(mode.name.front()));
        require(velkor::printable_excerpt(mode.name, mode.name.size()) == mode.name);
    };
    const auto check_pitch = [](double hz) { require(std::isfinite(hz)); };
    for (;;) {
        if (!take_checked<double>(received, rest, piece, velkor::take_frequency_answer,
                                  check_frequency) ||
            !take_checked<RigMode>(received, rest, piece, velkor::take_mode_answer, check_mode) ||
            !take_checked<double>(received, rest, piece, velkor::take_cw_pitch_answer, check_pitch))
            return 0;
    }
}
