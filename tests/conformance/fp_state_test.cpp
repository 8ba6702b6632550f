// The shared table through the native module in every floating-point state a host may call
// in: the answers of the default state, byte for byte, and the state left as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "host_fp_state.h"
#include "surface/surface_export.h"

namespace tolix::conformance {
namespace {

// The table on a fresh thread (so case i is that thread's call i) in the thread's own state.
const std::vector<Answer>& default_answers() {
    static const std::vector<Answer> all = [] {
        std::vector<Answer> out;
        std::thread([&out] { out = run_cases(UserDefinedSurface3); }).join();
        return out;
    }();
    return all;
}

}  // namespace

// gtest names a setting by its name, never by its bytes.
void PrintTo(const HostFpSetting& setting, std::ostream* out) {
    *out << setting.name;
}

namespace {

class HostFpStates : public ::testing::TestWithParam<HostFpSetting> {};

TEST_P(HostFpStates, SameAnswersAndTheStateLeftAsItWas) {
    FpState wanted;
    StateRun run;
    std::thread([&] {
        wanted = fp_state_for(GetParam(), read_fp_state());
        run = run_cases_in_state(UserDefinedSurface3, wanted);
    }).join();
    ASSERT_EQ(run.set, wanted) << "the state was not set: " << describe(run.set) << ", wanted " << describe(wanted);
    for (const std::string& difference : exact_differences(run.answers, default_answers())) {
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
