// random_int's rejection and draw_jitter's redraw rules, fed exact sequences.
#include <gtest/gtest.h>

#include <bit>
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

// The division by the bucket as a multiplication, against the division itself: at both sides
// of every bucket edge where there are few buckets, and at seeded values everywhere.
TEST(RandomInt, DividesByTheBucketExactly) {
    std::uint64_t seed = 0x6275636B6574;
    const auto next_seed = [&seed] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(seed >> 34);  // below 2^30
    };
    for (const std::uint32_t n : {0u, 1u, 2u, 6u, 19u, 20u, 1000u, 65'535u, 999'999u, (1u << 29) - 1, (1u << 30) - 1}) {
        const std::uint32_t bucket = random_range / (n + 1);
        const BucketDivision d = bucket_division(bucket);
        std::vector<std::uint32_t> values{0, random_range - 1};
        for (std::uint64_t edge = bucket; edge < random_range && values.size() < 20'000; edge += bucket) {
            values.push_back(static_cast<std::uint32_t>(edge - 1));
            values.push_back(static_cast<std::uint32_t>(edge));
        }
        for (int i = 0; i < 100'000; ++i) {
            values.push_back(next_seed());
        }
        for (const std::uint32_t r : values) {
            ASSERT_EQ(divide(r, d), r / bucket) << "n " << n << ", r " << r;
        }
    }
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

// The top 30 bits of splitmix64, its last step included, from the generator's fixed state.
TEST(Generator, GivesTheTopBitsOfTheWholeSequence) {
    std::uint64_t state = Generator::initial_state;
    Generator g;
    for (int i = 0; i < 100'000; ++i) {
        state += 0x9E3779B97F4A7C15;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        z ^= z >> 31;
        ASSERT_EQ(g.next(), static_cast<std::uint32_t>(z >> 34)) << i;
    }
}

TEST(JitterStep, IsOneStepBelowTheDoubleNearestOneTenThousandth) {
    EXPECT_NE(jitter_step, 0.0001);
    EXPECT_EQ(std::nextafter(jitter_step, 1.0), 0.0001);
}

}  // namespace
}  // namespace tolix::jitter
