// A run's size as a front end states it, and the meter that tells a run's progress and stops
// it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/progress.h"

namespace tolix::kit {
namespace {

TEST(RunSizeText, RoundedAsADesignerReadsIt) {
    struct Case {
        RunSize size;
        const char* said;
    };
    // Counts from the thousands up keep two significant digits (318000000 gives 320 million,
    // 4004001 gives 4 million); 0.2 s is raised to 1 s, and 20000 s, about 5.6 h, reads 6 h.
    const std::vector<Case> cases = {
        {{1, "ray", 0.2}, "about 1 ray, some 1 s"},
        {{9999, "ray", 3.4}, "about 9999 rays, some 3 s"},
        {{45321, "module call", 12.6}, "about 45 thousand module calls, some 13 s"},
        {{318000000, "module call", 79.5}, "about 320 million module calls, some 80 s"},
        {{4004001, "ray", 95.0}, "about 4 million rays, some 2 min"},
        {{2500000000, "module call", 20000.0}, "about 2.5 billion module calls, some 6 h"},
        {{15712345, "module call", 3.9}, "about 16 million module calls, some 4 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_text(c.size), c.said);
    }
    // The threshold itself already counts as long.
    EXPECT_FALSE(is_long({1000, "ray", long_run_seconds * 0.99}));
    EXPECT_TRUE(is_long({1000, "ray", long_run_seconds}));
}

TEST(StepMeter, TellsOncePerBlockClampedToTheTotalAndEndsAtIt) {
    std::vector<std::int64_t> told;
    StepMeter meter(
        [&told](std::int64_t done, std::int64_t total) {
            EXPECT_EQ(total, 150);
            told.push_back(done);
            return true;
        },
        150, 100);
    for (int i = 0; i < 300; ++i) {  // more steps than the estimate
        meter.step();
    }
    meter.finish();
    // Steps 1, 101 and 201 each open a block of 100; the third is clamped from 201 to 150, and
    // finish() tells the total once more.
    EXPECT_EQ(told, (std::vector<std::int64_t>{1, 101, 150, 150}));
    // Only what is told is clamped; the count runs on past the total.
    EXPECT_EQ(meter.done(), 300);
}

TEST(StepMeter, AStopThrowsThereAndAtEveryLaterStepWithoutTellingAgain) {
    int told = 0;
    // The comma counts the call before answering: 1 and 101 pass, 201 is refused.
    StepMeter meter([&told](std::int64_t done, std::int64_t) { return ++told, done < 150; }, 1000, 100);
    int steps = 0;
    try {
        for (; steps < 1000; ++steps) {
            meter.step();
        }
    } catch (const RunStopped&) {
    }
    EXPECT_EQ(steps, 200);  // the step at 201 heard the stop
    EXPECT_TRUE(meter.stopped());
    EXPECT_THROW(meter.step(), RunStopped);
    meter.finish();
    // Told at 1, 101 and 201: neither the later step nor finish() calls the progress again.
    EXPECT_EQ(told, 3);
}

TEST(StepMeter, WithoutAProgressItOnlyCounts) {
    // Calling an empty std::function would throw, and a block of 1 leaves no step where that could
    // hide.
    StepMeter meter({}, 10, 1);
    for (int i = 0; i < 1000; ++i) {
        meter.step();
    }
    meter.finish();
    EXPECT_EQ(meter.done(), 1000);
    EXPECT_FALSE(meter.stopped());
}

}  // namespace
}  // namespace tolix::kit
