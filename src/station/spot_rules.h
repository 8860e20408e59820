// Which callsigns heard are trusted enough to spot, and as what. A call a logger's operator
// would waste a QSO attempt on (a bust, a locator, a rig model) must not reach the band map:
// a call is spotted when it is on the known-calls list or heard twice on one frequency, and
// never while a call one character away is heard more there. One hearing is not enough even
// after "DE" or in a CQ: a weak signal's misread call comes in those as often as anywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "station/spot_line.h"

namespace velkor {

constexpr uint64_t kCheckWindowSeconds = 600;
constexpr double kSameFrequencyHz = 50.0;

// Known calls, one a line, "#" starting a comment line, as contest programs share them.
struct CallList {
    std::set<std::string, std::less<>> calls; // upper case
};

CallList parse_call_list(std::string_view text);
Result<CallList> load_call_list(const std::filesystem::path& path);
bool is_listed(const CallList& list, std::string_view call);

// What the words sent before a call say of it: its spot type (CQ only in the station's own
// CQ), and whether it is no call at all.
struct CallContext {
    SpotType type = SpotType::Dx;
    bool no_call = false;          // right after "RIG", "ANT", "QTH", ...: a thing, not a station
    bool right_after_cq = false;   // CQ, with only "CQ", "TEST", "DE" and the call after it
    bool after_other_call = false; // another station's call came before: it answers
};

CallContext read_context(std::string_view words_before, std::string_view call);

// The recent hearings of every call, on the radio frequency, over the last ten minutes.
struct Hearing {
    std::string call;
    double frequency_hz = 0.0;
    uint64_t secs = 0;
    // Right after "CQ", "TEST" or "DE" of its own CQ, with no other word between.
    bool in_own_cq = false;
};

struct CallCheck {
    std::deque<Hearing> recent; // oldest first
};

// Notes one hearing and says whether the call may be spotted now. `list` is null when the
// user has none.
bool check_call(CallCheck& check, const CallList* list, const Hearing& hearing);

// The user's choices for what is spotted: the known-calls list (null: none) and whether only
// stations calling CQ are.
struct SpotRules {
    const CallList* calls = nullptr;
    bool cq_only = false;
};

// What the rules make of one hearing: whether the call is checked (trusted) now, what its
// station was doing, and so whether it is spotted.
struct Judgement {
    bool checked = false;
    SpotType type = SpotType::Dx;
    bool spotted = false; // checked, and calling CQ when only those are wanted
};

// Notes `times` hearings of a call (two when both came between two looks) that followed
// `words_before`, and judges it. The spot server, the callsigns-heard list and a recording's
// spots decide by this alone, so all agree on the calls.
Judgement judge_hearing(CallCheck& check, const SpotRules& rules, const Hearing& hearing,
                        std::string_view words_before, uint32_t times = 1);

} // namespace velkor
