/*
 * Reads and sets the floating-point state of the calling thread, in both the SSE and the x87 unit,
 * and lists the states under which the case table is run again. fp_state_for turns a row of that
 * list into a full state, load_fp_state installs it, and read_fp_state shows what the thread holds
 * before and after a call. exact_differences then compares the answers of such a run with a
 * reference run, byte for byte.
 */
#include "hostside/conformance/host_fp_state.h"

#include <cstdio>
#include <cstring>
#include <tuple>

namespace tolix::conformance {

namespace {

// Bits 8, 9, 10 and 14 of the status word. Ordinary x87 instructions change them, so comparing
// them would report changes that mean nothing.
constexpr std::uint16_t x87_condition_codes = 0x4700;

// The 28-byte protected-mode layout of fnstenv and fldenv.
struct X87Environment {
    // Each 16-bit word is followed by an unused half, so these take 8 bytes and the remaining five
    // words 20.
    std::uint16_t control, unused_1, status, unused_2;
    std::uint32_t rest[5];
};

// MXCSR: flags 0x003F, DAZ 0x0040, masks 0x1F80, rounding 0x6000, FTZ 0x8000.
// x87 control word: masks 0x003F, precision 0x0300 (24, -, 53, 64 bits), rounding 0x0C00.
constexpr HostFpSetting settings[] = {
    {.name = "mxcsr_round_down", .mxcsr = 0x3F80},
    {.name = "mxcsr_round_up", .mxcsr = 0x5F80},
    {.name = "mxcsr_toward_zero", .mxcsr = 0x7F80},
    {.name = "mxcsr_flush_to_zero", .mxcsr = 0x9F80},
    {.name = "mxcsr_denormals_are_zero", .mxcsr = 0x1FC0},
    {.name = "mxcsr_ftz_and_daz", .mxcsr = 0x9FC0},
    {.name = "mxcsr_flags_already_raised", .mxcsr = 0x1FBF},
    {.name = "x87_64_bit_precision", .mxcsr = 0x1F80, .x87_control = 0x037F},
    {.name = "x87_53_bit_precision", .mxcsr = 0x1F80, .x87_control = 0x027F},
    {.name = "x87_24_bit_precision", .mxcsr = 0x1F80, .x87_control = 0x007F},
    {.name = "x87_toward_zero", .mxcsr = 0x1F80, .x87_control = 0x0E7F},
    {.name = "x87_every_flag_raised", .mxcsr = 0x1F80, .x87_control = 0x037F, .x87_flags = 0x003F},
    {.name = "x87_zero_divide_flag_raised", .mxcsr = 0x1F80, .x87_control = 0x037F, .x87_flags = 0x0004},
    // Unmasked exceptions, last: a module that traps ends the run there.
    {.name = "mxcsr_exceptions_unmasked", .mxcsr = 0x0000},
    {.name = "x87_exceptions_unmasked", .mxcsr = 0x1F80, .x87_control = 0x0240},
    // An inexact result the host has not yet been told of: unmasked, raised, pending.
    {.name = "x87_inexact_pending", .mxcsr = 0x1F80, .x87_control = 0x025F, .x87_flags = 0x80A0},
    // Every exception unmasked in both units, rounding up, flags already raised in SSE.
    {.name = "everything_unmasked_round_up", .mxcsr = 0x403F, .x87_control = 0x0A40},
};

}  // namespace

std::string describe(const FpState& state) {
    // The widths are minimums: an MXCSR of eight digits makes 55 characters, which still fits with
    // the closing null.
    char text[80];
    std::snprintf(text, sizeof text, "MXCSR 0x%04X, x87 control 0x%04X, x87 status 0x%04X",
                  static_cast<unsigned>(state.mxcsr), static_cast<unsigned>(state.x87_control),
                  static_cast<unsigned>(state.x87_status));
    return text;
}

// The no-wait forms of the x87 instructions are needed: the waiting ones would first deliver a
// pending unmasked exception, and reading the state would trap.
FpState read_fp_state() noexcept {
    FpState state;
    std::uint16_t status;
    __asm__ volatile("stmxcsr %0" : "=m"(state.mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(state.x87_control));
    __asm__ volatile("fnstsw %0" : "=a"(status));
    state.x87_status = static_cast<std::uint16_t>(status & ~x87_condition_codes);
    return state;
}

void load_fp_state(const FpState& state) noexcept {
    // Drops raised flags without waiting, so an exception left pending by the call is not
    // delivered here.
    __asm__ volatile("fnclex" : : : "memory");
    X87Environment environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    environment.control = state.x87_control;
    // Keeps the register stack's top (0x3800) as it stands, matching the tags stored in the same
    // environment, and takes the exception, summary and busy bits from the wanted state. The
    // condition codes become 0.
    environment.status = static_cast<std::uint16_t>((environment.status & 0x3800) | (state.x87_status & 0x80FF));
    // No instruction loads the status word alone, hence the whole environment. A flag that is
    // raised and unmasked does not trap here but at the next waiting x87 instruction.
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(state.mxcsr) : "memory");
}

std::span<const HostFpSetting> host_fp_settings() {
    return settings;
}

FpState fp_state_for(const HostFpSetting& setting, const FpState& thread_default) {
    FpState state = thread_default;
    state.mxcsr = setting.mxcsr;
    if (setting.x87_control != 0) {
        state.x87_control = setting.x87_control;
    }
    // The stack top stays the thread's own while its flags are replaced: a top of 0x3800 with
    // flags 0x0004 gives 0x3804.
    state.x87_status = static_cast<std::uint16_t>((thread_default.x87_status & 0x3800) | setting.x87_flags);
    return state;
}

std::vector<std::string> exact_differences(const std::vector<Answer>& got, const std::vector<Answer>& reference) {
    std::vector<std::string> out;
    const auto cases = conformance_cases();
    if (got.size() != reference.size()) {
        // Answers are paired by position, so with unequal counts the comparison stops at this one
        // message.
        out.push_back(std::to_string(got.size()) + " answers, " + std::to_string(reference.size()) + " expected");
        return out;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Answer& a = got[i];
        const Answer& b = reference[i];
        const std::string name = i < cases.size() ? cases[i].name : std::to_string(i);
        if (a.result != b.result) {
            out.push_back(name + ": result " + std::to_string(a.result) + ", expected " + std::to_string(b.result));
        }
        for (const auto& [record, x, y] : {std::tuple{"RayData", &a.ray, &b.ray},
                                           std::tuple{"SurfaceData", &a.surface, &b.surface}}) {
            // The byte loop below uses one offset for both records, so records of unequal size
            // must not reach it.
            if (x->size() != y->size()) {
                out.push_back(name + ": " + record + " of another size");
                continue;
            }
            for (std::size_t offset = 0; offset < x->size(); ++offset) {
                if ((*x)[offset] != (*y)[offset]) {
                    out.push_back(name + ": " + record + " differs from offset " + std::to_string(offset));
                    // One message for each record is enough: only the first differing offset is
                    // named.
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace tolix::conformance
