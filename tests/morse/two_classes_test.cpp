// The boundary between two classes of durations, and when it is trusted early.
#include "morse/two_classes.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

std::vector<float> gaps_of(float letter, int letters, float word, int words) {
    std::vector<float> gaps;
    for (int i = 0; i < letters; ++i) gaps.push_back(letter * (i % 2 ? 1.1f : 0.9f));
    for (int i = 0; i < words; ++i) gaps.push_back(word * (i % 2 ? 1.1f : 0.9f));
    return gaps;
}

// Gaps in, and the range the boundary found from them must fall in.
struct BoundaryCase {
    const char* name;
    std::vector<float> gaps;
    float low;
    float high;
};

TEST(TwoClasses, BoundaryFallsBetweenTheClassesOrAboveTheOnlyOne) {
    const BoundaryCase cases[] = {
        {"no gap yet: the usual word space", {}, 5.0f, 5.0f},
        {"a first stretched gap is a letter gap", gaps_of(11.0f, 1, 25.0f, 0), 15.0f, 19.0f},
        {"a first standard gap is a letter gap", gaps_of(3.0f, 1, 25.0f, 0), 5.0f, 5.0f},
        {"a first word space a bug's long dashes made short", {4.8f}, 5.0f, 5.0f},
        {"standard spacing", gaps_of(3.0f, 16, 7.0f, 4), 4.0f, 5.5f},
        {"Farnsworth 20/10: letter gaps past the usual word space", gaps_of(10.9f, 16, 25.0f, 4),
         14.0f, 19.0f},
        {"letter gaps only", gaps_of(3.0f, 20, 0.0f, 0), 5.0f, 5.0f},
        {"stretched letter gaps only", gaps_of(11.0f, 20, 0.0f, 0), 16.0f, 19.0f},
    };
    for (const auto& c : cases) {
        const float boundary = word_gap_boundary(c.gaps);
        EXPECT_GE(boundary, c.low) << c.name;
        EXPECT_LE(boundary, c.high) << c.name;
    }
}

// Gaps in samples, a dot of about 400: only steady element gaps, clearly apart from the
// letter gaps or from the length a letter gap would need, tell the first letter gaps.
TEST(TwoClasses, EarlyLetterBoundaryOnlyWhereTheGapsShowItClearly) {
    const BoundaryCase cases[] = {
        {"too few gaps", {400.0f}, 0.0f, 0.0f},
        {"a bug's element and short letter gaps", {400, 410, 390, 800, 880, 400}, 550, 650},
        {"steady element gaps alone", {400, 410, 390}, 650, 720},
        {"element gaps spread by noise", {250, 400, 330, 800, 900}, 1000, 1e9f},
        {"letter gaps too close to the element gaps", {400, 410, 390, 560, 600}, 900, 1e9f},
    };
    for (const auto& c : cases) {
        const float boundary = early_letter_boundary(c.gaps).letter_boundary;
        EXPECT_GE(boundary, c.low) << c.name;
        EXPECT_LE(boundary, c.high) << c.name;
    }
}

// Gaps below a word space in dots, lengths in steps of 0.08 dot (35 WPM): a bug's letter gaps
// of 1.5 dots are told from its steady element gaps; a hand's spread, a change of speed and
// the usual three-dot letter gaps give no steady boundary (0).
TEST(TwoClasses, SteadyLetterBoundaryOnlyForSteadyElementGapsAndShortLetterGaps) {
    const BoundaryCase cases[] = {
        {"a bug's short letter gaps",
         {0.9f, 1.0f, 1.1f, 1.5f, 0.95f, 1.05f, 1.45f, 1.0f, 1.55f},
         1.15f,
         1.4f},
        {"too few gaps", {0.9f, 1.0f, 1.5f, 1.05f, 1.45f}, 0.0f, 0.0f},
        {"a hand's element gaps",
         {0.6f, 1.0f, 1.3f, 1.9f, 0.8f, 1.2f, 2.0f, 0.7f, 1.8f},
         0.0f,
         0.0f},
        {"the usual letter gaps", {1.0f, 0.95f, 3.0f, 1.05f, 1.0f, 2.9f, 1.0f, 3.1f}, 0.0f, 0.0f},
        {"slower element gaps beside the old letter gaps",
         {1.0f, 0.95f, 2.9f, 1.05f, 1.0f, 2.8f, 1.0f, 1.7f, 1.75f},
         0.0f,
         0.0f},
    };
    for (const auto& c : cases) {
        const float boundary = steady_letter_boundary(c.gaps, 0.08f);
        EXPECT_GE(boundary, c.low) << c.name;
        EXPECT_LE(boundary, c.high) << c.name;
    }
}

} // namespace
} // namespace velkor
