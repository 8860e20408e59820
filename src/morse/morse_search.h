// The characters as the most likely keying: a search over the Morse tree in which every
// mark and gap is a segment of some length, scored by its evidence, by how well its length
// fits a dot, dash or gap of the tracked unit, and by how common the character it completes
// is in amateur traffic. Decided a fixed number of steps late, so the marks after a
// character still weigh on it; the unit is learned from the marks decided.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

class MorseSearch {
public:
    // Steps between the newest evidence and the decisions (1.2 s at 64-sample steps).
    static constexpr uint64_t kLagSteps = 200;
    static constexpr uint64_t kTraceEvery = 8;
    // Units (dot lengths) in steps the search follows: 60 to 3 WPM at 64-sample steps.
    static constexpr float kShortestUnit = 3.0f;
    static constexpr float kLongestUnit = 60.0f;

    explicit MorseSearch(float unit_steps);
    // Starts again from nothing at the given unit; allocates nothing.
    void reset(float unit_steps);
    // The best path's score so far: searches over the same evidence compare by it.
    double best_score() const;
    // The score of the best path that is in a pause now (after a word or before keying).
    double pause_score() const {
        return scores_[(now_ % kScoreRing) * state_count() + idle_state()];
    }
    uint32_t marks_decided() const { return marks_learned_; }

    // The unit the search assumes now, in steps.
    float unit_steps() const { return unit_; }
    // Longest mark `advance` needs evidence for: mark_log_ratio[d] for d = 1 ... this.
    int32_t longest_mark() const { return dash_range_.last; }
    // Steps since the last mark that was decided (or since the start).
    uint64_t steps_since_mark() const { return decided_ - last_mark_end_; }

    // One step of evidence: mark_log_ratio[d] is the log-likelihood ratio of a mark of d
    // steps ending at this step (index 0 unused). Characters decided are appended to text,
    // a blank after each word.
    void advance(std::span<const float> mark_log_ratio, std::string& text);

private:
    struct Node {
        int16_t parent = -1;
        int16_t children[2] = {-1, -1}; // dot, dash
        uint8_t element = 0;            // 0 dot, 1 dash: the element that led here
        std::string_view text;          // empty where no character ends
        float log_prior = 0.0f;         // how common the character is
    };
    struct Range {
        int32_t first = 1;
        int32_t last = 1;
    };
    // How the best path reached a state: the length of its last segment and the state
    // before it.
    struct Step {
        uint16_t length = 0;
        uint16_t from = 0;
    };
    struct Decided {
        uint64_t at = 0;
        std::string_view text;
        bool word_end = false;
        bool is_mark = false;
        uint8_t element = 0;
        int32_t length = 0;
    };

    void build_tree();
    void set_unit(float unit);
    void decide(std::string& text);
    void learn_unit(uint8_t element, int32_t length);

    size_t mark_state(size_t node) const { return node; }
    size_t gap_state(size_t node) const { return nodes_.size() + node; }
    size_t letter_state() const { return 2 * nodes_.size(); }
    size_t idle_state() const { return 2 * nodes_.size() + 1; }
    size_t start_state() const { return 2 * nodes_.size() + 2; }
    size_t state_count() const { return 2 * nodes_.size() + 3; }

    double& score(uint64_t at, size_t state) {
        return scores_[(at % kScoreRing) * state_count() + state];
    }
    Step& trace(uint64_t at, size_t state) {
        return traces_[(at % kTraceRing) * state_count() + state];
    }

    static constexpr uint64_t kScoreRing = 512;
    static constexpr uint64_t kTraceRing = 1024;

    std::vector<Node> nodes_;
    std::vector<double> scores_;
    std::vector<Step> traces_;
    std::vector<Decided> path_; // the traced path, newest first; sized once
    float unit_ = 10.0f;
    float built_unit_ = 0.0f;
    uint32_t marks_learned_ = 0;
    Range dot_range_, dash_range_, gap_range_, letter_range_;
    int32_t word_gap_ = 50;
    std::vector<float> dot_prior_, dash_prior_, gap_prior_, letter_prior_;
    uint64_t now_ = 0;     // the newest step
    uint64_t decided_ = 0; // every decision up to this step is made
    uint64_t last_mark_end_ = 0;
};

} // namespace velkor
