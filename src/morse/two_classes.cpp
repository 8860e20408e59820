// Two-class split on a log scale (the split with the largest between-class variance, as in
// Otsu's method), and the word boundary it gives for character gaps.
#include "morse/two_classes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velkor {

namespace {

constexpr float kMinGapClassRatio = 1.7f;
// A single class is taken as letter gaps; a word space is this much longer than their middle.
constexpr float kSingleClassFactor = 1.6f;
// A first gap this long (in units) between characters is a stretched (Farnsworth) letter gap.
constexpr float kStretchedLetterGap = 7.0f;
// The element gaps of a bug keep within this ratio of each other: its arm times them.
constexpr float kMaxSteadySpread = 1.35f;
// Steady element gaps measure about a dot (the slicer lengthens marks at the gaps' expense).
constexpr float kShortestSteadyElementGap = 0.7f;
constexpr float kLongestSteadyElementGap = 1.3f;
// A single letter gap clear of them shows the letter class: the first words of a bug have
// few letter gaps among many element gaps.
constexpr size_t kMinSteadyElementGaps = 3;
// Letter gaps of three dots are told by the usual boundary; only a bug's shorter ones need
// the steady classes, which could otherwise take a change of speed for two classes.
constexpr float kLongestShortLetterGap = 2.6f;
// A bug's letter gaps are 1.5 dots or more (the slicer takes a little off every gap): element
// gaps measured in a dot that is still being learned spread less than that.
constexpr float kShortestLetterGap = 1.3f;
constexpr float kMaxSteadyLetterSpread = 1.5f;
// A bug's shortest letter gaps, 1.5 dots, against element gaps of one.
constexpr float kMinSteadyClassRatio = 1.3f;
// The empty stretch between the classes is at least this share of the element gap.
constexpr float kMinSteadyClassGap = 0.1f;

} // namespace

TwoClasses split_two_classes(std::span<const float> lengths) {
    std::array<float, kMaxClassified> logs{};
    const size_t count = std::min(lengths.size(), kMaxClassified);
    if (count == 0) return {};
    for (size_t i = 0; i < count; ++i) logs[i] = std::log(std::max(lengths[i], 1e-6f));
    std::sort(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(count));

    float total = 0.0f;
    for (size_t i = 0; i < count; ++i) total += logs[i];
    float best_score = -1.0f;
    float best_low = total / static_cast<float>(count);
    float best_high = best_low;
    size_t best_split = 0;
    float low_sum = 0.0f;
    for (size_t split = 1; split < count; ++split) {
        low_sum += logs[split - 1];
        const float low_count = static_cast<float>(split);
        const float high_count = static_cast<float>(count - split);
        const float low_mean = low_sum / low_count;
        const float high_mean = (total - low_sum) / high_count;
        const float distance = high_mean - low_mean;
        const float score = low_count * high_count * distance * distance;
        if (score > best_score) {
            best_score = score;
            best_low = low_mean;
            best_high = high_mean;
            best_split = split;
        }
    }
    if (best_split == 0) return {std::exp(best_low), std::exp(best_high)};
    return {std::exp(best_low),
            std::exp(best_high),
            std::exp(logs[0]),
            std::exp(logs[best_split - 1]),
            std::exp(logs[best_split]),
            std::exp(logs[count - 1]),
            best_split};
}

float middle_gap(float element, float letter) {
    return 0.5f * (0.5f * (element + letter) + std::sqrt(element * letter));
}

EarlyGaps early_letter_boundary(std::span<const float> gaps) {
    if (gaps.size() < 2) return {};
    const TwoClasses classes = split_two_classes(gaps);
    const float spread = classes.low_longest / classes.low_shortest;
    if (classes.low_count >= 2 && spread <= kMaxSteadySpread &&
        classes.ratio() >= kMinGapClassRatio &&
        classes.high_shortest / classes.low_longest > spread)
        return {classes.low, classes.high, middle_gap(classes.low, classes.high)};
    // One class so far, or two too close to tell apart.
    const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
    float log_sum = 0.0f;
    for (const float gap : gaps) log_sum += std::log(gap);
    const float mean = std::exp(log_sum / static_cast<float>(gaps.size()));
    return {mean, 0.0f, std::max(kMinGapClassRatio * mean, *longest * (*longest / *shortest))};
}

// Rounded to steps, a length may come out a step longer or shorter.
bool steady_class(float shortest, float longest, float step) {
    return longest <= kMaxSteadySpread * shortest + 2.0f * step;
}

float steady_letter_boundary(std::span<const float> gaps, float step) {
    if (gaps.size() < kMinGapsForSteadyClasses) return 0.0f;
    const TwoClasses classes = split_two_classes(gaps);
    if (classes.low_count < kMinSteadyElementGaps) return 0.0f;
    if (classes.low < kShortestSteadyElementGap || classes.low > kLongestSteadyElementGap)
        return 0.0f;
    if (classes.high > kLongestShortLetterGap || classes.high < kShortestLetterGap) return 0.0f;
    if (!steady_class(classes.low_shortest, classes.low_longest, step)) return 0.0f;
    // A bug's hand keys its letter gaps evenly too; a class that spans more is element gaps
    // at a new, slower speed beside the letter gaps of the old one.
    if (classes.high_longest > kMaxSteadyLetterSpread * classes.high_shortest + 2.0f * step)
        return 0.0f;
    if (classes.high_shortest < classes.low_longest + kMinSteadyClassGap * classes.low) return 0.0f;
    // Element gaps after dots and after dashes differ a little; letter gaps far more.
    if (classes.ratio() < kMinSteadyClassRatio) return 0.0f;
    return std::clamp(middle_gap(classes.low, classes.high), classes.low_longest,
                      classes.high_shortest);
}

float word_gap_boundary(std::span<const float> gaps) {
    if (gaps.empty()) return kUsualWordBoundary;
    // The first gap of a transmission follows a first word of one character only rarely;
    // stretched letter gaps follow every first character.
    if (gaps.size() < kMinGapsForSplit) {
        // Just over the usual boundary it may as well be a word space that a bug's long
        // dashes, stretching the unit, made look short.
        if (gaps.front() < kStretchedLetterGap) return kUsualWordBoundary;
        return std::max(kUsualWordBoundary, kSingleClassFactor * gaps.front());
    }
    const TwoClasses classes = split_two_classes(gaps);
    if (classes.ratio() >= kMinGapClassRatio) return std::sqrt(classes.low * classes.high);
    // One class: the middle between its two halves stands for the letter gap.
    const float middle = std::sqrt(classes.low * classes.high);
    return std::max(kUsualWordBoundary, kSingleClassFactor * middle);
}

} // namespace velkor
