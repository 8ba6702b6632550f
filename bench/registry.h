// The benchmark groups, registered in this order by main, and the names the summary reads.
#pragma once

#include <cstdint>
#include <string>

#include <tolix/host_records.h>

#include "bench_cases.h"

namespace benchmark {
class State;
}

namespace tolix::bench {

// The floor on one set's angles, cycling through its first `pyramids`: on one thread and on
// many.
void floor_benchmark(benchmark::State& state, const CaseSet* set, std::size_t pyramids);

// UserDefinedSurface3 of this library or of the one given with --tolix_baseline.
using SurfaceEntry = std::int32_t (*)(TolixRayData*, TolixSurfaceData*);

// The library the host orders are also measured on, in the same run: the prefix of its
// benchmarks' names.
inline constexpr const char* baseline_library = "baseline/";

void register_floor_benchmarks();
void register_entry_benchmarks();
// A Trace in each host order through `entry`; `library` is "" for this library, else
// baseline_library.
void register_order_benchmarks(SurfaceEntry entry, const char* library);
void register_core_benchmarks();
void register_peer_benchmarks();  // Embree's single-ray query; empty when built without it
void register_thread_benchmarks();
void register_guard_benchmarks();  // the floating-point state guard, with and without
void register_tls_benchmarks();    // the access to a thread's state, in each TLS model

inline std::string floor_name(const CaseSet& set) { return "floor/" + set.name; }

inline std::string entry_name(const char* request, const CaseSet& set) {
    return std::string("entry/") + request + "/" + set.name;
}

inline std::string entry_name(const char* request, const CaseSet& set, RayKind kind) {
    return entry_name(request, set) + "/" + ray_kind_name(kind);
}

// A Trace of first-hit rays in a host's order; with `flags_clear`, from a host thread whose
// exception flags are clear; on this library, or on the baseline.
inline std::string order_name(const char* request, const HostOrder& order, bool flags_clear = false,
                              const char* library = "") {
    return std::string(library) + "order/" + request + "/" + order.name + (flags_clear ? "/flags_clear" : "");
}

inline std::string order_floor_name(const HostOrder& order) { return std::string("floor/order/") + order.name; }

// One of the thread-local probes of bench/tls_probe.cpp, by its TLS model.
inline std::string tls_name(const char* model) { return std::string("tls/") + model; }

inline std::string core_name(const char* operation, const CaseSet& set) {
    return std::string("core/") + operation + "/" + set.name;
}

// A thread's pyramids asked for angles, alone (bench/core_bench.cpp).
inline std::string pyramids_name(const char* what) { return std::string("core/pyramids/") + what; }

// The kernel alone (trace_pyramid in one variant) in a host order.
inline std::string kernel_order_name(const char* variant, const HostOrder& order) {
    return std::string("core/trace_pyramid/") + variant + "/order/" + order.name;
}

inline std::string peer_name(const CaseSet& set) { return "embree/rtcIntersect1/" + set.name; }

inline std::string thread_name(const CaseSet& set) { return "threads/Trace/" + set.name + "/first_hit"; }

// The core's request handler for first-hit rays, with or without the export's guard: on a
// set's pyramids cycled, or in a host order.
inline std::string guard_name(const char* request, const std::string& where, bool guarded) {
    return std::string("fp_guard/") + request + "/" + where + (guarded ? "/guarded" : "/unguarded");
}

inline std::string guard_alone_name() { return "fp_guard/alone"; }

inline std::string jitter_name() { return "core/draw_jitter"; }

inline std::string thread_floor_name(const CaseSet& set) { return "threads/floor/" + set.name; }

}  // namespace tolix::bench
