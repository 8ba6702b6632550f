// The shared table through the native module: every case answers by the rules.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "conformance_cases.h"
#include "conformance_check.h"
#include "surface/surface_export.h"

namespace tolix::conformance {
namespace {

// The table as one fresh host thread calls it: case i is that thread's call i.
const std::vector<Answer>& answers() {
    static const std::vector<Answer> all = [] {
        std::vector<Answer> out;
        std::thread([&out] { out = run_cases(UserDefinedSurface3); }).join();
        return out;
    }();
    return all;
}

class Conformance : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Conformance, AnswersByTheRules) {
    for (const std::string& message : check_answer(GetParam(), answers().at(GetParam()))) {
        ADD_FAILURE() << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Conformance, ::testing::Range<std::size_t>(0, conformance_cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(conformance_cases()[info.param].name);
                         });

TEST(ConformanceTable, RetryCasesCoverAHitAndAMiss) {
    // Each retry case is tried with the draw of its own position in the table.
    std::set<bool> outcomes;
    for (std::size_t i = 0; i < conformance_cases().size(); ++i) {
        const ConformanceCase& c = conformance_cases()[i];
        if (c.expected.needs_retry && (c.request == Trace || c.request == TraceFlat)) {
            outcomes.insert(retry_hits(i));
        }
    }
    EXPECT_EQ(outcomes.size(), 2u) << "the traced retry cases must include one the retry hits and one it misses";
}

}  // namespace
}  // namespace tolix::conformance
