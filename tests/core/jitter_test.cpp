// random_int's rejection and draw_jitter's redraw rules, fed exact sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "jitter/jitter.h"
#include "jitter/random_int.h"

namespace tolix::jitter {
namespace {

// Hands out the given generator values in turn and counts how many were taken.
struct SequenceSource {
    std::vector<std::uint32_t> values;
    std::size_t taken = 0;
    std::uint32_t next() { return values.at(taken++); }
};

// A generator value that random_int(19) maps to `result` (the first of its bucket).
constexpr std::uint32_t value_for(std::uint32_t result) { return result * 53'687'091u; }

struct JitterCase {
    std::vector<std::uint32_t> draws;  // successive results of random_int(19)
    Jitter expected;
};

class DrawJitter : public ::testing::TestWithParam<JitterCase> {};

TEST_P(DrawJitter, FollowsTheRedrawRules) {
    const JitterCase& c = GetParam();
    SequenceSource source;
    for (std::uint32_t d : c.draws) {
        source.values.push_back(value_for(d));
    }
    source.values.push_back(value_for(0));  // one spare: must not be taken
    const Jitter j = draw_jitter(source);
    EXPECT_EQ(j.jitter_x, c.expected.jitter_x);
    EXPECT_EQ(j.jitter_y, c.expected.jitter_y);
    EXPECT_EQ(source.taken, c.draws.size());
}

INSTANTIATE_TEST_SUITE_P(Sequences, DrawJitter,
                         ::testing::Values(JitterCase{{0, 19}, {-9, 10}},
                                           JitterCase{{9, 14, 3}, {-6, 5}},
                                           JitterCase{{9, 9, 9, 9}, {10, -10}},
                                           JitterCase{{12, 12, 9}, {3, 0}},
                                           JitterCase{{9, 12, 12, 15}, {3, 6}},
                                           JitterCase{{9, 9, 12, 12, 12}, {3, 3}}));

TEST(RandomInt, RejectsTheTopValuesAndMapsBuckets) {
    SequenceSource source{{1'073'741'821u, 5u}};
    EXPECT_EQ(random_int(19, source), 0u);
    EXPECT_EQ(source.taken, 2u);

    // Bucket edges: 53,687,091 values per result; the last kept value is 2^30 - 5.
    SequenceSource edges{{53'687'090u, 53'687'091u, 1'073'741'819u, 1'073'741'820u, 1'073'741'823u, 7u}};
    EXPECT_EQ(random_int(19, edges), 0u);
    EXPECT_EQ(random_int(19, edges), 1u);
    EXPECT_EQ(random_int(19, edges), 19u);
    EXPECT_EQ(random_int(19, edges), 0u);  // 2^30 - 4 and 2^30 - 1 thrown away, then 7
    EXPECT_EQ(edges.taken, 6u);
}

TEST(RandomInt, ZeroBoundTakesOneValueAndGivesZero) {
    SequenceSource source{{0u, random_range - 1, 12345u}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(random_int(0, source), 0u);
    }
    EXPECT_EQ(source.taken, 3u);
}

TEST(Generator, StaysInRangeAndCoversEveryResult) {
    Generator g;
    std::vector<int> counts(20, 0);
    for (int i = 0; i < 200'000; ++i) {
        const std::uint32_t r = g.next();
        ASSERT_LT(r, random_range);
        ++counts[random_int(19, g)];
    }
    for (int c : counts) {
        EXPECT_GT(c, 9'000);  // 10,000 expected for each of the 20 results
        EXPECT_LT(c, 11'000);
    }
    Generator a;
    Generator b;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.next(), b.next()) << "every generator starts from the same fixed state";
    }
}

TEST(JitterStep, IsOneStepBelowTheDoubleNearestOneTenThousandth) {
    EXPECT_NE(jitter_step, 0.0001);
    EXPECT_EQ(std::nextafter(jitter_step, 1.0), 0.0001);
}

}  // namespace
}  // namespace tolix::jitter
