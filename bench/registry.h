// The benchmark groups, registered in this order by main, and the names the summary reads.
#pragma once

#include <string>

#include "bench_cases.h"

namespace benchmark {
class State;
}

namespace tolix::bench {

// The floor on one set's angles, cycling through its pyramids: on one thread and on many.
void floor_benchmark(benchmark::State& state, const CaseSet* set);

void register_floor_benchmarks();
void register_entry_benchmarks();
void register_core_benchmarks();
void register_peer_benchmarks();  // Embree's single-ray query; empty when built without it
void register_thread_benchmarks();
void register_guard_benchmarks();  // the floating-point state guard, with and without

inline std::string floor_name(const CaseSet& set) { return "floor/" + set.name; }

inline std::string entry_name(const char* request, const CaseSet& set) {
    return std::string("entry/") + request + "/" + set.name;
}

inline std::string entry_name(const char* request, const CaseSet& set, RayKind kind) {
    return entry_name(request, set) + "/" + ray_kind_name(kind);
}

inline std::string core_name(const char* operation, const CaseSet& set) {
    return std::string("core/") + operation + "/" + set.name;
}

inline std::string peer_name(const CaseSet& set) { return "embree/rtcIntersect1/" + set.name; }

inline std::string thread_name(const CaseSet& set) { return "threads/Trace/" + set.name + "/first_hit"; }

// The core's request handler for a first-hit ray, with or without the export's guard.
inline std::string guard_name(const char* request, const CaseSet& set, bool guarded) {
    return std::string("fp_guard/") + request + "/" + set.name + (guarded ? "/guarded" : "/unguarded");
}

inline std::string guard_alone_name() { return "fp_guard/alone"; }

inline std::string thread_floor_name(const CaseSet& set) { return "threads/floor/" + set.name; }

}  // namespace tolix::bench
