// The shared table through the native module: every case answers by the rules, and gives
// the same answers in every floating-point state a host may call in.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <thread>

#include <tolix/surface_export.h>

#include "hostside/conformance/conformance_cases.h"
#include "hostside/conformance/conformance_check.h"
#include "hostside/conformance/host_fp_state.h"

namespace tolix::conformance {

// gtest names a setting by its name, never by its bytes.
void PrintTo(const HostFpSetting& setting, std::ostream* out) {
    *out << setting.name;
}

namespace {

// The table as one fresh host thread calls it, in the thread's own floating-point state:
// case i is that thread's call i.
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

// The table on a fresh thread with the state set right before every call: the answers of
// the thread's own state byte for byte, and the state the host set still there after every call.
class HostFpStates : public ::testing::TestWithParam<HostFpSetting> {};

TEST_P(HostFpStates, SameAnswersAndTheStateLeftAsItWas) {
    FpState wanted;
    StateRun run;
    std::thread([&] {
        wanted = fp_state_for(GetParam(), read_fp_state());
        run = run_cases_in_state(UserDefinedSurface3, wanted);
    }).join();
    ASSERT_EQ(run.set, wanted) << "the state was not set: " << describe(run.set) << ", wanted " << describe(wanted);
    for (const std::string& difference : exact_differences(run.answers, answers())) {
        ADD_FAILURE() << difference;
    }
    for (const StateChange& change : run.changes) {
        ADD_FAILURE() << conformance_cases()[change.index].name << ": called in " << describe(change.before)
                      << ", left " << describe(change.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostFpStates, ::testing::ValuesIn(host_fp_settings().begin(), host_fp_settings().end()),
                         [](const ::testing::TestParamInfo<HostFpSetting>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tolix::conformance
