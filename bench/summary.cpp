#include "summary.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "registry.h"

namespace tolix::bench {

namespace {

double to_nanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value;
    case benchmark::kMicrosecond:
        return value * 1e3;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kSecond:
        return value * 1e9;
    }
    return value;
}

// The median of the repetitions: the machine's clock and its other work move single
// repetitions both ways, and the repetitions of all benchmarks run interleaved.
std::optional<double> median(const std::map<std::string, std::vector<double>>& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty()) {
        return std::nullopt;
    }
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::optional<double> time_of(const Figures& f, const std::string& name) { return median(f.ns_per_call, name); }

std::optional<double> rate_of(const Figures& f, const std::string& name) { return median(f.calls_per_second, name); }

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// A run that stopped with an error, or that the benchmark skipped: Google Benchmark 1.7
// (Debian 12) flags it as error_occurred, 1.8 and later (Debian 13) as skipped.
template <typename R>
bool run_did_not_measure(const R& run) {
    if constexpr (requires { run.skipped; }) {
        return static_cast<unsigned>(run.skipped) != 0;
    } else {
        return run.error_occurred;
    }
}

}  // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run_did_not_measure(run)) {
            continue;
        }
        const std::string& name = run.run_name.function_name;
        if (run.threads == 1) {
            figures_.ns_per_call[name].push_back(to_nanoseconds(run.GetAdjustedRealTime(), run.time_unit));
        }
        const std::string by_threads = name + "/threads:" + std::to_string(run.threads);
        const auto rate = run.counters.find("items_per_second");
        if (rate != run.counters.end()) {
            figures_.calls_per_second[by_threads].push_back(rate->second);
        }
        // The processor time of all threads over all their calls: what one call costs.
        figures_.cpu_ns_per_call[by_threads].push_back(to_nanoseconds(run.GetAdjustedCPUTime(), run.time_unit));
    }
}

bool print_module_summary(const Figures& figures, int cores, std::FILE* out) {
    bool complete = true;
    std::fprintf(out, "\nSummary of the module through its export (%d cores; the median of each benchmark's repetitions)\n", cores);

    std::fprintf(out, "\nTrace over the floor (ns per call; target: at most 1.30 on the random pyramids)\n");
    for (const CaseSet* set : {&random_pyramid_set(), &default_pyramid_set()}) {
        const auto floor = time_of(figures, floor_name(*set));
        for (const RayKind kind : {RayKind::first_hit, RayKind::retry, RayKind::miss}) {
            const auto trace = time_of(figures, entry_name("Trace", *set, kind));
            if (!floor || !trace) {
                complete = false;
                continue;
            }
            const double ratio = *trace / *floor;
            std::fprintf(out, "  %-8s %-10s %8.1f / %6.1f = %5.2f", set->name.c_str(), ray_kind_name(kind), *trace,
                         *floor, ratio);
            if (set == &random_pyramid_set()) {
                std::fprintf(out, "  %s", verdict(ratio <= 1.3));
            }
            std::fprintf(out, "\n");
        }
    }

    std::fprintf(out, "\nWhere a Trace on the random pyramids spends its time (ns per call)\n");
    {
        const CaseSet& set = random_pyramid_set();
        struct Part {
            const char* what;
            std::string name;
        };
        const Part parts[] = {
            {"the floor: 12 conversions, 8 sine-cosine pairs", floor_name(set)},
            {"whole call, no request (adds pyramid, jitter)", entry_name("unrecognised", set)},
            {"whole call, Trace, first hit", entry_name("Trace", set, RayKind::first_hit)},
        };
        double before = 0.0;
        bool have_before = false;
        for (const Part& part : parts) {
            const auto ns = time_of(figures, part.name);
            if (!ns) {
                complete = false;
                have_before = false;
                continue;
            }
            std::fprintf(out, "  %-48s %8.1f", part.what, *ns);
            if (have_before) {
                std::fprintf(out, "   %+7.1f", *ns - before);
            }
            std::fprintf(out, "\n");
            before = *ns;
            have_before = true;
        }
    }

    std::fprintf(out, "\nCalls per second, Trace on the random pyramids (target: at least %.1f with %d threads)\n",
                 0.8 * cores, cores);
    std::fprintf(out, "  beside it the floor alone, and the processor time per call (over 1 thread's)\n");
    std::fprintf(out, "  threads      calls/s   over 1 thread   processor ns per call   floor over 1 thread\n");
    const std::string threads = thread_name(random_pyramid_set());
    const std::string floors = thread_floor_name(random_pyramid_set());
    const auto single = rate_of(figures, threads + "/threads:1");
    const auto single_cpu = median(figures.cpu_ns_per_call, threads + "/threads:1");
    const auto single_floor = rate_of(figures, floors + "/threads:1");
    if (!single || !single_cpu || !single_floor) {
        return false;
    }
    for (int n = 1;; n = std::min(2 * n, cores)) {
        const std::string count = "/threads:" + std::to_string(n);
        const auto rate = rate_of(figures, threads + count);
        const auto cpu = median(figures.cpu_ns_per_call, threads + count);
        const auto floor_rate = rate_of(figures, floors + count);
        if (!rate || !cpu || !floor_rate) {
            complete = false;
        } else {
            const double scaling = *rate / *single;
            std::fprintf(out, "  %7d %12.4g   %6.2f          %8.1f (%.2f)         %6.2f", n, *rate, scaling, *cpu,
                         *cpu / *single_cpu, *floor_rate / *single_floor);
            if (n == cores) {
                std::fprintf(out, "  %s", verdict(scaling >= 0.8 * cores));
            }
            std::fprintf(out, "\n");
        }
        if (n == cores) {
            break;
        }
    }
    return complete;
}

bool print_core_summary(const Figures& figures, int cores, std::FILE* out) {
    bool complete = true;
    std::fprintf(out, "\nSummary of the core alone (%d cores; the median of each benchmark's repetitions)\n", cores);

    std::fprintf(out, "\nThe core's operations on the random pyramids (ns per call)\n");
    {
        const CaseSet& set = random_pyramid_set();
        const auto floor = time_of(figures, floor_name(set));
        if (floor) {
            std::fprintf(out, "  %-48s %8.1f\n", "the floor: 12 conversions, 8 sine-cosine pairs", *floor);
        } else {
            complete = false;
        }
        if (const auto ns = time_of(figures, core_name("build_pyramid", set))) {
            std::fprintf(out, "  %-48s %8.1f", "build_pyramid (floor, angle floor, normals)", *ns);
            if (floor) {
                std::fprintf(out, "   %+7.1f", *ns - *floor);
            }
            std::fprintf(out, "\n");
        } else {
            complete = false;
        }
        for (const char* operation : {"intersect_with_retry", "trace_pyramid/avx2", "trace_pyramid/two_lanes"}) {
            if (const auto ns = time_of(figures, core_name(operation, set))) {
                std::fprintf(out, "  %-48s %8.1f\n", operation, *ns);
            }
        }
    }

    std::fprintf(out, "\nThe floating-point state guard of the export (ns per call; the core's request handler)\n");
    {
        const CaseSet& set = random_pyramid_set();
        for (const char* request : {"Trace", "unrecognised"}) {
            const auto without = time_of(figures, guard_name(request, set, false));
            const auto with = time_of(figures, guard_name(request, set, true));
            if (!without || !with) {
                complete = false;
                continue;
            }
            std::fprintf(out, "  %-14s %-8s unguarded %7.1f   guarded %7.1f   %+6.1f\n", request, set.name.c_str(),
                         *without, *with, *with - *without);
        }
        if (const auto alone = time_of(figures, guard_alone_name())) {
            std::fprintf(out, "  the guard alone (save, set, restore)            %7.1f\n", *alone);
        } else {
            complete = false;
        }
    }

    std::fprintf(out, "\nintersect_with_retry over Embree's rtcIntersect1 (ns per call; target: at most 0.50)\n");
    for (const CaseSet* set : {&random_pyramid_set(), &default_pyramid_set()}) {
        const auto own = time_of(figures, core_name("intersect_with_retry", *set));
        const auto peer = time_of(figures, peer_name(*set));
        if (!own || !peer) {
            complete = false;
            continue;
        }
        const double ratio = *own / *peer;
        std::fprintf(out, "  %-8s %8.1f / %6.1f = %5.2f  (%.1fx faster)  %s\n", set->name.c_str(), *own, *peer,
                     ratio, *peer / *own, verdict(ratio <= 0.5));
    }

    return complete;
}

}  // namespace tolix::bench
