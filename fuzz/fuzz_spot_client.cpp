// libFuzzer entry: any bytes as what a logger sends to the spot server, its login line with
// telnet commands and then the commands that follow. The first byte sets the size of the
// pieces the network delivers them in; whole or in pieces, the client must end up the same
// (answers, goodbye, line), a login may only ever greet a clean callsign, and every answer
// ends in the prompt or the goodbye.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "station/spot_line.h"
#include "station/spot_session.h"

namespace {

constexpr std::string_view kHello = "Hello ";

// The client fed its bytes `piece` at a time; false once it is to be dropped.
bool feed(velkor::SpotSession& session, std::string_view bytes, size_t piece,
          const velkor::SpotServerLimits& limits, const velkor::SpotBoard& board) {
    for (size_t at = 0; at < bytes.size(); at += piece)
        if (!velkor::take_client_input(session, bytes.substr(at, piece), limits, board))
            return false;
    return true;
}

void check_greeting(const velkor::SpotSession& session) {
    if (!session.logged_in) {
        if (!session.output.empty()) std::abort();
        return;
    }
    const std::string_view output = session.output;
    if (!output.starts_with(kHello)) std::abort();
    const std::string_view call = output.substr(kHello.size(), output.find(',') - kHello.size());
    if (call.empty() || velkor::spot_callsign(call) != call) std::abort();
    if (session.call != call) std::abort();
    const std::string_view last = session.closing ? velkor::kGoodbye : "de VELKOR >\r\n";
    if (!output.ends_with(last)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 32 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // A small input limit, so that dropping a client is reached too.
    velkor::SpotServerLimits limits;
    limits.max_input = 4096;
    limits.max_output = 8192;
    velkor::SpotBoard board;
    for (int i = 0; i < 30; ++i) velkor::remember_spot(board, "DX de IZ0ABC-#: spot\r\n");
    velkor::SpotSession whole;
    velkor::SpotSession pieces;
    const bool whole_kept = feed(whole, bytes, bytes.size() + 1, limits, board);
    const bool pieces_kept = feed(pieces, bytes, piece, limits, board);
    if (whole_kept != pieces_kept) std::abort();
    if (!whole_kept) return 0;
    if (whole.logged_in != pieces.logged_in || whole.output != pieces.output ||
        whole.closing != pieces.closing)
        std::abort();
    if (whole.line.size() > limits.max_line) std::abort();
    check_greeting(whole);
    return 0;
}
