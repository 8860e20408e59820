// A short and a long class in a handful of recent lengths (marks, or gaps between
// characters), found on a log scale by the split that separates the classes' means best.
#pragma once

#include <cstddef>
#include <span>

namespace velkor {

// Geometric means of the two classes; equal when fewer than two lengths are given.
struct TwoClasses {
    float low = 0.0f;
    float high = 0.0f;
    // The shortest and the longest length of each class.
    float low_shortest = 0.0f;
    float low_longest = 0.0f;
    float high_shortest = 0.0f;
    float high_longest = 0.0f;
    size_t low_count = 0;
    float ratio() const { return low > 0.0f ? high / low : 0.0f; }
};

// At most kMaxClassified lengths are used; lengths must be positive.
constexpr size_t kMaxClassified = 64;
TwoClasses split_two_classes(std::span<const float> lengths);

// Below this many gaps there are no two classes: the one gap there is is taken as a letter
// gap, and the usual word boundary, 5 dot units, is kept unless that gap lies beyond it.
constexpr size_t kMinGapsForSplit = 2;
constexpr float kUsualWordBoundary = 5.0f;

// `gaps` between characters in dot units. Returns the length in dot units from which a gap
// is a word space: between the two classes when the gaps fall into a short and a long one
// at least 1.7 times apart, otherwise above the one class there is. Learned from the gaps
// themselves, so that stretched (Farnsworth) letter gaps do not split words.
float word_gap_boundary(std::span<const float> gaps);

// Between an element gap and a letter gap: the mean of their arithmetic and geometric
// middles, since noise spreads gaps by a number of samples and a hand by a share of their
// length.
float middle_gap(float element, float letter);

// What the gaps before any letter gap is known show: the element gap (the short class's
// mean), the letter gap (the long class's mean, 0 while there is one class) and the length
// from which a gap is a letter gap, 0 where they show nothing clearly.
struct EarlyGaps {
    float element = 0.0f;
    float letter = 0.0f;
    float letter_boundary = 0.0f;
};

// `gaps` inside and between characters, before any letter gap is known. The boundary lies
// between two classes when the empty stretch between them is wider than the short class
// itself, as with the steady element gaps and short letter gaps of a bug; while all gaps are
// of one steady class, where a gap would stand as clearly apart from them. Noise spreads the
// gaps of a weak signal over the stretch between, and shows nothing clearly.
EarlyGaps early_letter_boundary(std::span<const float> gaps);

// Whether a class of lengths from `shortest` to `longest` is as steady as a machine (a bug's
// arm) keys it, with lengths in steps of `step`.
bool steady_class(float shortest, float longest, float step);

// Fewer gaps than this show no steady classes.
constexpr size_t kMinGapsForSteadyClasses = 6;

// `gaps` below a word space in dot units (element and letter gaps together). A bug times its
// element gaps with its arm, as steadily as its dots: where they form a class of one dot that
// stays within a narrow spread, and the letter gaps a class of their own clear of it, returns
// the length in dots from which a gap is a letter gap, however short the letter gaps are;
// 0 where the gaps show no such classes (a hand's or a weak signal's spread them). Lengths
// come in steps of `step` dots: a class's spread may be two steps wider.
float steady_letter_boundary(std::span<const float> gaps, float step);

} // namespace velkor
