// The floating-point state of a host thread, as hosts set it before they call the module:
// another rounding mode, flush-to-zero and denormals-are-zero, unmasked exceptions, an x87
// unit at 64-bit or 24-bit precision. The shared table runs under each of these states, set
// right before every call, natively and through both DLLs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hostside/buffers/host_buffers.h"
#include "hostside/conformance/conformance_cases.h"
#include "hostside/conformance/conformance_check.h"

namespace tolix::conformance {

// What a call must leave as it was: MXCSR whole, the x87 control word, and the x87 status
// word without its condition codes (C0 to C3, the outcome of the last x87 instruction).
struct FpState {
    std::uint32_t mxcsr = 0;
    std::uint16_t x87_control = 0;
    std::uint16_t x87_status = 0;
    friend bool operator==(const FpState&, const FpState&) = default;
};

std::string describe(const FpState& state);

// The calling thread's state as it stands.
FpState read_fp_state() noexcept;

// Sets the calling thread's state: MXCSR, and the x87 control word with exactly the status
// flags of `state`.
void load_fp_state(const FpState& state) noexcept;

// A state a host may call in, relative to the thread's own.
struct HostFpSetting {
    const char* name;
    std::uint32_t mxcsr;              // the whole register, flags included
    std::uint16_t x87_control = 0;    // 0: the thread's own
    std::uint16_t x87_flags = 0;      // x87 status flags before the call, as the processor shows them
};

std::span<const HostFpSetting> host_fp_settings();

FpState fp_state_for(const HostFpSetting& setting, const FpState& thread_default);

// A call after which the thread's state was not what it had been right before it.
struct StateChange {
    std::size_t index;
    FpState before;
    FpState after;
};

struct StateRun {
    FpState set;  // the state read back right before the first call
    std::vector<Answer> answers;
    std::vector<StateChange> changes;
};

// Runs the table as run_cases does, with `state` set right before every call and the
// thread's own state back right after it, and notes every call that changed the state.
template <class Entry>
StateRun run_cases_in_state(Entry&& entry, const FpState& state) {
    const FpState home = read_fp_state();
    StateRun run;
    const auto cases = conformance_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        testing::HostBuffers host = host_buffers_for(cases[i]);
        load_fp_state(state);
        const FpState before = read_fp_state();
        const std::int32_t result = entry(host.ray_record(), host.surface_record());
        const FpState after = read_fp_state();
        load_fp_state(home);
        if (i == 0) {
            run.set = before;
        }
        if (after != before) {
            run.changes.push_back({i, before, after});
        }
        run.answers.push_back({result, std::move(host.ray), std::move(host.surface)});
    }
    return run;
}

// Every way in which the answers of `got` differ from those of `reference`, byte for byte.
std::vector<std::string> exact_differences(const std::vector<Answer>& got, const std::vector<Answer>& reference);

}  // namespace tolix::conformance
