// The search over the Morse tree: a segment (semi-Markov) Viterbi whose states are the node
// of the character being keyed and whether a mark or a gap has just ended there.
#include "morse/morse_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "morse/morse_table.h"

namespace velkor {

namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// How often characters come in amateur traffic (calls, reports, Q-codes, plain words), in
// parts per thousand; signs not listed count one part in ten thousand.
struct CharacterWeight {
    std::string_view text;
    float weight;
};
constexpr CharacterWeight kCharacterWeights[] = {
    {"E", 90},   {"T", 70}, {"A", 65}, {"O", 60},   {"I", 55},   {"N", 55},   {"S", 50},
    {"R", 50},   {"H", 35}, {"D", 33}, {"L", 30},   {"C", 28},   {"U", 25},   {"M", 22},
    {"W", 22},   {"F", 18}, {"G", 18}, {"Y", 15},   {"P", 17},   {"B", 14},   {"V", 10},
    {"K", 20},   {"X", 6},  {"Q", 12}, {"J", 4},    {"Z", 4},    {"5", 18},   {"9", 12},
    {"1", 10},   {"2", 10}, {"3", 9},  {"4", 8},    {"6", 7},    {"7", 7},    {"8", 7},
    {"0", 9},    {"/", 5},  {"?", 4},  {"=", 5},    {"<AR>", 3}, {"<SK>", 2}, {"<KN>", 2},
    {"<BK>", 2}, {".", 1},  {",", 1},  {"-", 0.5f},
};
constexpr float kRareWeight = 0.1f;

// Spread of the lengths around their nominal ones (natural log): a weak signal's edges are
// uncertain by a good part of a unit, and hand keying adds its own jitter.
constexpr float kMarkSpread = 0.3f;
constexpr float kGapSpread = 0.35f;
// A word ends after a gap this long (units); the path then waits at no cost.
constexpr float kWordGapUnits = 5.0f;
// Share of characters that end a word (a word averages four to five characters).
constexpr float kWordEndShare = 0.2f;
// What it costs to start keying after silence: noise alone then rarely makes a character.
constexpr float kStartCost = 4.0f;
// Changes of the unit below this share keep the length tables.
constexpr float kUnitTolerance = 0.02f;
// Share of the way each decided mark moves the unit: fast while the speed is new.
constexpr float kFirstUnitShare = 0.2f;
constexpr float kUnitShare = 0.05f;
constexpr uint32_t kFirstMarks = 20;

// Log-normal prior over the whole lengths of a range, normalised over it.
void fill_prior(std::vector<float>& prior, int32_t first, int32_t last, float nominal,
                float spread) {
    std::fill(prior.begin(), prior.end(), -std::numeric_limits<float>::infinity());
    double total = 0.0;
    for (int32_t length = first; length <= last; ++length) {
        const float z = std::log(static_cast<float>(length) / nominal) / spread;
        prior[static_cast<size_t>(length)] = -0.5f * z * z;
        total += std::exp(static_cast<double>(prior[static_cast<size_t>(length)]));
    }
    const float norm = static_cast<float>(std::log(total));
    for (int32_t length = first; length <= last; ++length)
        prior[static_cast<size_t>(length)] -= norm;
}

} // namespace

MorseSearch::MorseSearch(float unit_steps) {
    build_tree();
    const size_t longest = static_cast<size_t>(std::ceil(6.0f * kLongestUnit)) + 2;
    dot_prior_.resize(longest);
    dash_prior_.resize(longest);
    gap_prior_.resize(longest);
    letter_prior_.resize(longest);
    scores_.assign(kScoreRing * state_count(), kImpossible);
    traces_.assign(kTraceRing * state_count(), Step{});
    path_.reserve(kTraceRing * 2);
    reset(unit_steps);
}

void MorseSearch::reset(float unit_steps) {
    std::fill(scores_.begin(), scores_.end(), kImpossible);
    std::fill(traces_.begin(), traces_.end(), Step{});
    now_ = 0;
    decided_ = 0;
    last_mark_end_ = 0;
    marks_learned_ = 0;
    score(0, idle_state()) = 0.0;
    score(0, start_state()) = -kStartCost;
    trace(0, start_state()) = {0, static_cast<uint16_t>(idle_state())};
    built_unit_ = 0.0f;
    set_unit(unit_steps);
}

double MorseSearch::best_score() const {
    double best = kImpossible;
    for (size_t s = 0; s < state_count(); ++s)
        best = std::max(best, scores_[(now_ % kScoreRing) * state_count() + s]);
    return best;
}

void MorseSearch::build_tree() {
    nodes_.push_back(Node{});
    double total = 0.0;
    for (const MorseRow& row : morse_table()) {
        size_t node = 0;
        for (const char element : row.pattern) {
            const int bit = element == '-' ? 1 : 0;
            if (nodes_[node].children[bit] < 0) {
                Node child;
                child.parent = static_cast<int16_t>(node);
                child.element = static_cast<uint8_t>(bit);
                nodes_[node].children[bit] = static_cast<int16_t>(nodes_.size());
                nodes_.push_back(child);
            }
            node = static_cast<size_t>(nodes_[node].children[bit]);
        }
        nodes_[node].text = row.text;
        float weight = kRareWeight;
        for (const CharacterWeight& known : kCharacterWeights)
            if (known.text == row.text) weight = known.weight;
        nodes_[node].log_prior = weight;
        total += weight;
    }
    for (Node& node : nodes_)
        if (!node.text.empty())
            node.log_prior = static_cast<float>(std::log(node.log_prior / total));
}

void MorseSearch::set_unit(float unit) {
    unit_ = std::clamp(unit, kShortestUnit, kLongestUnit);
    if (std::fabs(unit_ - built_unit_) <= kUnitTolerance * built_unit_) return;
    built_unit_ = unit_;
    const auto at = [&](float units) {
        return std::max(1, static_cast<int32_t>(std::lround(units * unit_)));
    };
    dot_range_ = {std::max(1, at(0.3f)), at(2.2f)};
    dash_range_ = {at(1.6f), at(5.5f)};
    gap_range_ = {std::max(1, at(0.3f)), at(2.2f)};
    word_gap_ = at(kWordGapUnits);
    letter_range_ = {at(1.6f), word_gap_ - 1};
    fill_prior(dot_prior_, dot_range_.first, dot_range_.last, unit_, kMarkSpread);
    fill_prior(dash_prior_, dash_range_.first, dash_range_.last, 3.0f * unit_, kMarkSpread);
    fill_prior(gap_prior_, gap_range_.first, gap_range_.last, unit_, kGapSpread);
    fill_prior(letter_prior_, letter_range_.first, letter_range_.last, 3.0f * unit_, kGapSpread);
}

void MorseSearch::advance(std::span<const float> mark_log_ratio, std::string& text) {
    const uint64_t t = ++now_;
    const size_t states = state_count();
    for (size_t s = 0; s < states; ++s) score(t, s) = kImpossible;

    // Marks ending now, from a gap (or a letter's start) at the parent.
    for (size_t child = 1; child < nodes_.size(); ++child) {
        const Node& node = nodes_[child];
        const size_t parent = static_cast<size_t>(node.parent);
        const Range range = node.element ? dash_range_ : dot_range_;
        const std::vector<float>& prior = node.element ? dash_prior_ : dot_prior_;
        const size_t from_state = parent == 0 ? start_state() : gap_state(parent);
        double best = kImpossible;
        uint16_t best_length = 0;
        const int32_t last = std::min<int64_t>(range.last, static_cast<int64_t>(t));
        for (int32_t length = range.first; length <= last; ++length) {
            const double before = score(t - static_cast<uint64_t>(length), from_state);
            if (before == kImpossible) continue;
            const double total = before + mark_log_ratio[static_cast<size_t>(length)] +
                                 prior[static_cast<size_t>(length)];
            if (total > best) {
                best = total;
                best_length = static_cast<uint16_t>(length);
            }
        }
        score(t, mark_state(child)) = best;
        trace(t, mark_state(child)) = {best_length, static_cast<uint16_t>(from_state)};
    }

    // Gaps ending now: inside a character, after a letter, or the word's end.
    double best_letter = kImpossible;
    Step letter_step{};
    double best_idle = score(t - 1, idle_state());
    Step idle_step{1, static_cast<uint16_t>(idle_state())};
    for (size_t n = 1; n < nodes_.size(); ++n) {
        const Node& node = nodes_[n];
        if (node.children[0] >= 0 || node.children[1] >= 0) {
            double best = kImpossible;
            uint16_t best_length = 0;
            const int32_t last = std::min<int64_t>(gap_range_.last, static_cast<int64_t>(t));
            for (int32_t length = gap_range_.first; length <= last; ++length) {
                const double total = score(t - static_cast<uint64_t>(length), mark_state(n)) +
                                     gap_prior_[static_cast<size_t>(length)];
                if (total > best) {
                    best = total;
                    best_length = static_cast<uint16_t>(length);
                }
            }
            score(t, gap_state(n)) = best;
            trace(t, gap_state(n)) = {best_length, static_cast<uint16_t>(mark_state(n))};
        }
        if (node.text.empty()) continue;
        const int32_t last = std::min<int64_t>(letter_range_.last, static_cast<int64_t>(t));
        const double letter_base = node.log_prior + std::log(1.0f - kWordEndShare);
        for (int32_t length = letter_range_.first; length <= last; ++length) {
            const double total = score(t - static_cast<uint64_t>(length), mark_state(n)) +
                                 letter_prior_[static_cast<size_t>(length)] + letter_base;
            if (total > best_letter) {
                best_letter = total;
                letter_step = {static_cast<uint16_t>(length), static_cast<uint16_t>(mark_state(n))};
            }
        }
        if (t > static_cast<uint64_t>(word_gap_)) {
            const double total = score(t - static_cast<uint64_t>(word_gap_), mark_state(n)) +
                                 node.log_prior + std::log(kWordEndShare);
            if (total > best_idle) {
                best_idle = total;
                idle_step = {static_cast<uint16_t>(word_gap_),
                             static_cast<uint16_t>(mark_state(n))};
            }
        }
    }
    score(t, letter_state()) = best_letter;
    trace(t, letter_state()) = letter_step;
    score(t, idle_state()) = best_idle;
    trace(t, idle_state()) = idle_step;
    const double after_idle = best_idle - kStartCost;
    const bool from_letter = best_letter > after_idle;
    score(t, start_state()) = from_letter ? best_letter : after_idle;
    trace(t, start_state()) = {0,
                               static_cast<uint16_t>(from_letter ? letter_state() : idle_state())};

    if (t > kLagSteps && t % kTraceEvery == 0) decide(text);
}

void MorseSearch::decide(std::string& text) {
    const uint64_t until = now_ - kLagSteps;
    size_t state = 0;
    double best = kImpossible;
    for (size_t s = 0; s < state_count(); ++s) {
        if (score(now_, s) > best) {
            best = score(now_, s);
            state = s;
        }
    }
    // Back along the best path to the last decision, noting what it decides on the way.
    path_.clear();
    uint64_t at = now_;
    while (at > decided_) {
        const Step step = trace(at, state);
        if (state == letter_state() || (state == idle_state() && step.from != idle_state())) {
            path_.push_back({at, nodes_[step.from].text, state == idle_state(), false, 0, 0});
        } else if (state < nodes_.size() && state > 0) {
            path_.push_back({at, {}, false, true, nodes_[state].element, step.length});
        }
        if (step.length == 0 && step.from == state) break; // the start of the input
        at -= std::min<uint64_t>(step.length, at);
        state = step.from;
    }
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
        if (it->at > until) break;
        if (it->is_mark) {
            learn_unit(it->element, it->length);
            last_mark_end_ = it->at;
            continue;
        }
        text += it->text;
        if (it->word_end) text += ' ';
    }
    decided_ = until;
}

void MorseSearch::learn_unit(uint8_t element, int32_t length) {
    const float measured = static_cast<float>(length) / (element ? 3.0f : 1.0f);
    const float share = marks_learned_ < kFirstMarks ? kFirstUnitShare : kUnitShare;
    ++marks_learned_;
    set_unit(unit_ + share * (measured - unit_));
}

} // namespace velkor
