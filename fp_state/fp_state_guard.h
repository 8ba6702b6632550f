// The floating-point state of one call. The export holds an FpStateGuard for the whole
// call: it saves the host thread's state, sets the one state every answer is computed in,
// and on return puts the host's own state back, so that an answer is a function of the
// records and the thread's state alone and the host's thread is left exactly as it was.
//
// The state of a call: SSE (MXCSR control bits 0x1F80) rounds to nearest, flushes nothing to
// zero, treats no denormal as zero and masks every exception. On 32-bit x86 the x87 unit,
// where the C runtime's sine and cosine compute, is set to 53-bit precision, round to
// nearest, every exception masked (control word 0x027F). The exception flags of both are
// left as the host had them while the call computes (they change no result).
//
// Each register is written only when it must change: loading MXCSR waits for the SSE work in
// flight and takes tens of nanoseconds on some processors, and the first x87 instruction to
// raise a flag that is clear can take as long. A host whose control bits are the call's
// (the platforms' default) and whose inexact flag is long raised, as in any host that has
// computed, pays for neither; one whose flags are clear gets them cleared again on return.
//
// On return: MXCSR exactly as the host had it, control and status flags, so a flag the call
// raised vanishes and none the host had is lost; on 32-bit x86 also the x87 control word and
// exception flags as the host had them. No trap fires where the host unmasked exceptions
// and none is left pending by the call. The x87 condition codes (C0 to C3) are the outcome
// of the last x87 instruction, like the processor's own flags, and are not kept.
//
// Every instruction here is a compiler barrier (it clobbers memory), and all that a call
// computes is done in the request handler the export calls between them, a call into the
// core that the compiler cannot move across them.
//
// x86-64 needs nothing for the x87 unit: the core computes in SSE2, and the C libraries'
// sine and cosine there (glibc, msvcrt) do too, so no call touches it.
#pragma once

#include <cstdint>

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

namespace tolix::platform {

#if defined(__x86_64__) || defined(__i386__)

class FpStateGuard {
public:
    FpStateGuard() noexcept {
        __asm__ volatile("stmxcsr %0" : "=m"(host_mxcsr_) : : "memory");
        // The host's flags stay while the call computes: they change no result.
        if ((host_mxcsr_ & ~mxcsr_flags) != call_mxcsr) {
            __asm__ volatile("ldmxcsr %0" : : "m"(call_mxcsr) : "memory");
        }
#if defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(host_x87_control_));
        __asm__ volatile("fnstsw %0" : "=a"(host_x87_status_));
        // An exception the host raised and unmasked would fire at the runtime's first x87
        // instruction. Flags alone change no result, so they stay while the call computes.
        if ((host_x87_status_ & x87_exception_pending) != 0) {
            __asm__ volatile("fnclex" : : : "memory");
        }
        if (host_x87_control_ != call_x87_control) {
            __asm__ volatile("fldcw %0" : : "m"(call_x87_control) : "memory");
        }
#endif
    }

    ~FpStateGuard() {
#if defined(__i386__)
        std::uint16_t status;
        __asm__ volatile("fnstsw %0" : "=a"(status) : : "memory");
        const bool control_set = host_x87_control_ != call_x87_control;
        if (((status ^ host_x87_status_) & x87_exception_flags) == 0 &&
            (host_x87_status_ & x87_exception_pending) == 0) {
            // The call raised no flag the host had not (a host computing on x87 has its
            // inexact flag raised): only the control word goes back.
            if (control_set) {
                __asm__ volatile("fldcw %0" : : "m"(host_x87_control_) : "memory");
            }
        } else if ((host_x87_status_ & x87_exception_flags) == 0) {
            // Cleared before the host's control word returns, so no flag the runtime's sine
            // or cosine raised meets an exception the host unmasked.
            __asm__ volatile("fnclex" : : : "memory");
            if (control_set) {
                __asm__ volatile("fldcw %0" : : "m"(host_x87_control_) : "memory");
            }
        } else {
            restore_x87_environment();
        }
#endif
        // Unchanged when the host's control bits were the call's and the call raised no flag
        // the host had not.
        std::uint32_t mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
        if (mxcsr != host_mxcsr_) {
            __asm__ volatile("ldmxcsr %0" : : "m"(host_mxcsr_) : "memory");
        }
    }

    FpStateGuard(const FpStateGuard&) = delete;
    FpStateGuard& operator=(const FpStateGuard&) = delete;

private:
    // Round to nearest, every exception masked, no flush to zero, no denormals as zero; no
    // flag raised.
    static constexpr std::uint32_t call_mxcsr = 0x1F80;
    // The six exception flags: invalid, denormal, divide by zero, overflow, underflow, inexact.
    static constexpr std::uint32_t mxcsr_flags = 0x003F;
    std::uint32_t host_mxcsr_;

#if defined(__i386__)
    // 53-bit precision, round to nearest, every exception masked.
    static constexpr std::uint16_t call_x87_control = 0x027F;
    // The six exception flags and the stack fault; the summary bit, set while one is pending.
    static constexpr std::uint16_t x87_exception_flags = 0x007F;
    static constexpr std::uint16_t x87_exception_pending = 0x0080;

    // Only an environment load sets x87 flags: the host's status and control words go back
    // together, for a host that had other flags raised than the call left, or an exception
    // pending when it called (which then fires in the host, as it would have).
    void restore_x87_environment() noexcept {
        struct X87Environment {  // the 28-byte protected-mode layout of fnstenv
            std::uint16_t control, unused_1, status, unused_2;
            std::uint32_t rest[5];
        } environment;
        __asm__ volatile("fnstenv %0" : "=m"(environment));
        environment.control = host_x87_control_;
        environment.status = host_x87_status_;
        __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
    }

    std::uint16_t host_x87_control_;
    std::uint16_t host_x87_status_;
#endif
};

#else

// Other processors: the C library's whole environment, saved, set to its default and put back.
class FpStateGuard {
public:
    FpStateGuard() noexcept {
        std::fegetenv(&host_);
        std::fesetenv(FE_DFL_ENV);
    }
    ~FpStateGuard() { std::fesetenv(&host_); }

    FpStateGuard(const FpStateGuard&) = delete;
    FpStateGuard& operator=(const FpStateGuard&) = delete;

private:
    std::fenv_t host_;
};

#endif

}  // namespace tolix::platform
