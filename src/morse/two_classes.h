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

} // namespace velkor
