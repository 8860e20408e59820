// The known-calls list, the words around a call (CQ, beacon) and the checks a call must pass to
// be spotted.
#include "station/spot_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/utf8.h"
#include "morse/callsign.h"
#include "platform/file_io.h"

namespace velkor {

namespace {

bool same_word(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        return upper(x) == upper(y);
    });
}

// The blank-separated words of a text, trimmed of punctuation, empty ones left out.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = trim_word(text.substr(start, end - start));
        if (!word.empty()) words.push_back(word);
        start = end + 1;
    }
    return words;
}

bool is_beacon_word(std::string_view word) {
    return same_word(word, "VVV") || same_word(word, "BEACON") || same_word(word, "NCDXF");
}

bool is_cq_word(std::string_view word) {
    return same_word(word, "CQ") || same_word(word, "TEST");
}

// Words after which comes a rig, an antenna, a place, a locator, a name or a power: "RIG K3S",
// "ANT G5RV" are never stations.
bool introduces_no_call(std::string_view word) {
    for (const std::string_view label : {"RIG", "ANT", "QTH", "LOC", "NAME", "PWR"})
        if (same_word(word, label)) return true;
    return false;
}

// A report run into the word before it, as a hurried fist sends "R 5NN": "R5NN", "TU599".
bool is_run_together_report(std::string_view word) {
    if (word.size() <= 3 || !is_report(word.substr(word.size() - 3))) return false;
    const std::string_view head = word.substr(0, word.size() - 3);
    return same_word(head, "R") || same_word(head, "TU");
}

// Three digits in a row: rig models (TS590SG, FTDX101D) rather than stations, except the
// special calls a list may hold.
bool has_digit_run(std::string_view call) {
    size_t run = 0;
    for (char c : call) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

// A call, or one run together with the words around it ("CQK1ABCK1ABC").
bool holds_call(std::string_view word) {
    return call_in_word(word).times > 0;
}

// One letter changed, added or dropped.
bool one_edit_apart(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.size() - b.size() > 1 || a == b) return false;
    size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    const std::string_view rest_a = a.substr(i + 1);
    const std::string_view rest_b =
        a.size() == b.size() ? b.substr(std::min(i + 1, b.size())) : b.substr(i);
    return rest_a == rest_b;
}

// The short words sent next to a call that a lost word space runs into it: "TU F3ABC TEST"
// decoded as "TUF3ABCTEST".
bool is_glue_word(std::string_view word) {
    if (word.empty()) return true;
    for (const std::string_view glue : {"TU", "R", "DE", "CQ", "TEST", "K"})
        if (same_word(word, glue)) return true;
    return false;
}

// `word` is `call` with such words run into it before or after.
bool is_run_together(std::string_view word, std::string_view call) {
    if (word.size() <= call.size()) return false;
    for (size_t at = word.find(call); at != std::string_view::npos; at = word.find(call, at + 1))
        if (is_glue_word(word.substr(0, at)) && is_glue_word(word.substr(at + call.size())))
            return true;
    return false;
}

} // namespace

CallList parse_call_list(std::string_view text) {
    CallList list;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && std::string_view(" \t\r").find(line.front()) != line.npos)
            line.remove_prefix(1);
        while (!line.empty() && std::string_view(" \t\r").find(line.back()) != line.npos)
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        list.calls.insert(utf8_to_upper(line));
    }
    return list;
}

Result<CallList> load_call_list(const std::filesystem::path& path) {
    Result<std::vector<uint8_t>> bytes = read_whole_file(path);
    if (!bytes.ok()) return Result<CallList>::failure(bytes.error);
    const std::string_view text(reinterpret_cast<const char*>(bytes.value->data()),
                                bytes.value->size());
    return Result<CallList>::success(parse_call_list(text));
}

bool is_listed(const CallList& list, std::string_view call) {
    return list.calls.contains(utf8_to_upper(call));
}

CallContext read_context(std::string_view words_before, std::string_view call) {
    const std::vector<std::string_view> words = words_of(words_before);
    CallContext context;
    bool next_to_call = true; // no other word yet between this one and the call
    bool only_cq_words = true;
    size_t read = 0;
    for (auto word = words.rbegin(); word != words.rend() && read < kCallContextWords; ++word) {
        // The call sent twice, or misread once beside itself.
        if (same_word(*word, call) || one_edit_apart(*word, call)) continue;
        ++read;
        if (next_to_call && introduces_no_call(*word)) context.no_call = true;
        next_to_call = false;
        if (holds_call(*word)) {
            context.after_other_call = true; // what came before belongs to that station
            break;
        }
        if (is_cq_word(*word)) {
            // "CQ K1ABC K1ABC TEST" ends another station's CQ: the call after it answers.
            auto before = std::find_if_not(word + 1, words.rend(), is_cq_word);
            if (before != words.rend() && holds_call(*before)) break;
            context.type = SpotType::Cq;
            context.right_after_cq = only_cq_words;
            break;
        }
        if (is_beacon_word(*word)) {
            context.type = SpotType::Beacon;
            break;
        }
        only_cq_words = only_cq_words && same_word(*word, "DE");
    }
    return context;
}

bool check_call(CallCheck& check, const CallList* list, const Hearing& hearing) {
    while (!check.recent.empty() && check.recent.front().secs + kCheckWindowSeconds < hearing.secs)
        check.recent.pop_front();
    check.recent.push_back(hearing);

    const bool listed = list && is_listed(*list, hearing.call);
    if (!listed && (has_digit_run(hearing.call) || is_run_together_report(hearing.call)))
        return false;
    std::map<std::string_view, size_t> counts; // hearings on this frequency, by call
    for (const Hearing& other : check.recent)
        if (std::abs(other.frequency_hz - hearing.frequency_hz) <= kSameFrequencyHz)
            ++counts[other.call];
    const size_t own = counts[hearing.call];
    for (const auto& [call, count] : counts)
        if (count > own &&
            (one_edit_apart(call, hearing.call) || is_run_together(hearing.call, call)))
            return false;
    return listed || own >= 2;
}

namespace {

bool heard_in_cq(const CallCheck& check, const Hearing& hearing) {
    return std::ranges::any_of(check.recent, [&](const Hearing& other) {
        return other.in_own_cq && other.call == hearing.call &&
               std::abs(other.frequency_hz - hearing.frequency_hz) <= kSameFrequencyHz &&
               other.secs + kCheckWindowSeconds >= hearing.secs;
    });
}

} // namespace

Judgement judge_hearing(CallCheck& check, const SpotRules& rules, const Hearing& hearing,
                        std::string_view words_before, uint32_t times) {
    const CallContext context = read_context(words_before, hearing.call);
    Judgement judgement{false, context.type, false};
    if (context.no_call && !(rules.calls && is_listed(*rules.calls, hearing.call)))
        return judgement; // not a station: not even a hearing to count

    // A station heard in its own CQ is still calling CQ when a misread word before a later
    // hearing of its call hides it ("CQ DE K1ABC K1ABX K K1ABC").
    if (context.type == SpotType::Dx && !context.after_other_call && heard_in_cq(check, hearing))
        judgement.type = SpotType::Cq;
    Hearing noted = hearing;
    noted.in_own_cq = context.right_after_cq;
    for (uint32_t i = 0; i < times; ++i) judgement.checked = check_call(check, rules.calls, noted);
    judgement.spotted = judgement.checked && (!rules.cq_only || context.type == SpotType::Cq);
    return judgement;
}

} // namespace velkor
