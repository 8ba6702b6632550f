/*
 * Collects the figures of a benchmark run and, once the run is over, prints them as tables of
 * times and ratios, with a verdict where a target is set. Google Benchmark calls ReportRuns as
 * runs finish, which fills the three maps of Figures; the summaries then read those maps through
 * median, so the benchmarks must have run before anything is printed. The helpers in registry.h
 * make the keys on both sides: the plain name for times of single-threaded runs, the name with
 * "/threads:N" for rates and processor time. A key that is not found gives an empty optional, and
 * the summary leaves out what depended on it.
 */
#include "summary.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "registry.h"

namespace tolix::bench {

namespace {

// The library reports a run's time in the unit that run was registered with, so figures are
// brought to one unit before they are stored or compared: 2.5 in microseconds becomes 2500.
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
    // Reached only for a unit outside the four cases; the value then passes unchanged.
    return value;
}

// The median of the repetitions: the machine's clock and its other work move single
// repetitions both ways, and the repetitions of all benchmarks run interleaved.
std::optional<double> median(const std::map<std::string, std::vector<double>>& values, const std::string& key) {
    // find, because the map is const and a missing name must stay missing: it is how a
    // filtered-out benchmark is told from a measured one.
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty()) {
        return std::nullopt;
    }
    // Sorted in a copy, which leaves the collected figures in the order they were measured.
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count takes the mean of the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4, and
    // v[1] and v[2] give 2.5. The empty case has returned above, so the indices are in range.
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Takes the plain name, without "/threads:N"; ReportRuns stores times under it for runs on one
// thread only.
std::optional<double> time_of(const Figures& f, const std::string& name) { return median(f.ns_per_call, name); }

// Takes the name with its "/threads:N", even for one thread; the plain name finds nothing here.
std::optional<double> rate_of(const Figures& f, const std::string& name) { return median(f.calls_per_second, name); }

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// A run that stopped with an error, or that the benchmark skipped: Google Benchmark 1.7
// (Debian 12) flags it as error_occurred, 1.8 and later (Debian 13) as skipped.
template <typename R>
bool run_did_not_measure(const R& run) {
    // The test depends on R, so the branch not taken is never instantiated and may name a member
    // this library version lacks. In a function that is not a template both branches would have to
    // compile.
    if constexpr (requires { run.skipped; }) {
        return static_cast<unsigned>(run.skipped) != 0;
    } else {
        return run.error_occurred;
    }
}

}  // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    // The console output comes first and gets all the runs, including the aggregates and failed
    // runs that the loop below leaves out.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions the library also reports aggregates such as mean and standard deviation
        // under the same function name. Stored here, they would be counted as further repetitions
        // and distort the median.
        if (run.run_type != Run::RT_Iteration || run_did_not_measure(run)) {
            continue;
        }
        // The name as registered, without the suffixes the library appends for threads or real
        // time, so it equals what the registry.h helpers return.
        const std::string& name = run.run_name.function_name;
        if (run.threads == 1) {
            figures_.ns_per_call[name].push_back(to_nanoseconds(run.GetAdjustedRealTime(), run.time_unit));
        }
        // The suffix is added for one thread too, so the thread table can look up its base figure
        // in the same way as the others.
        const std::string by_threads = name + "/threads:" + std::to_string(run.threads);
        // Present because the benchmarks call SetItemsProcessed with one item per iteration, which
        // makes items per second calls per second.
        const auto rate = run.counters.find("items_per_second");
        if (rate != run.counters.end()) {
            figures_.calls_per_second[by_threads].push_back(rate->second);
        }
        // The processor time of all threads over all their calls: what one call costs.
        figures_.cpu_ns_per_call[by_threads].push_back(to_nanoseconds(run.GetAdjustedCPUTime(), run.time_unit));
    }
}

// "label  ns" and, when there is one before it, the difference; false when not measured.
bool print_part(const Figures& figures, const char* label, const std::string& name, std::optional<double>& before,
                std::FILE* out) {
    const auto ns = time_of(figures, name);
    if (!ns) {
        // Clears the base as well, so the next part prints no difference instead of one taken
        // across the gap.
        before.reset();
        return false;
    }
    std::fprintf(out, "  %-52s %8.1f", label, *ns);
    if (before) {
        std::fprintf(out, "   %+7.1f", *ns - *before);
    }
    std::fprintf(out, "\n");
    // This part becomes the base of the next: parts of 40.0 and then 52.5 print the second with
    // +12.5.
    before = ns;
    return true;
}

bool print_module_summary(const Figures& figures, int cores, std::FILE* out) {
    bool complete = true;
    std::fprintf(out, "\nSummary of the module through its export (%d cores; the median of each benchmark's repetitions)\n", cores);

    std::fprintf(out, "\nTrace by host order (ns per call; first-hit rays; the floor on the same angles in the same\n"
                      "order; the baseline is the library given with --tolix_baseline, measured in this run)\n");
    std::fprintf(out, "  %-16s %8s %9s %10s %8s %7s   %s\n", "order", "Trace", "baseline", "/baseline", "floor", "/floor",
                 "target");
    // The base for orders with many pyramids. If it is missing, those rows get no verdict, but the
    // loop meets the same order itself and marks the summary incomplete.
    const auto one_surface = time_of(figures, order_name("Trace", host_orders[0]));
    for (const HostOrder& order : host_orders) {
        const auto floor = time_of(figures, order_floor_name(order));
        const auto trace = time_of(figures, order_name("Trace", order));
        const auto baseline = time_of(figures, order_name("Trace", order, false, baseline_library));
        if (!floor || !trace) {
            complete = false;
            continue;
        }
        std::fprintf(out, "  %-16s %8.1f", order.name, *trace);
        if (baseline) {
            std::fprintf(out, " %9.1f %10.2f", *baseline, *trace / *baseline);
        } else {
            std::fprintf(out, " %9s %10s", "-", "-");
        }
        std::fprintf(out, " %8.1f %7.2f   ", *floor, *trace / *floor);
        if (fresh_every_call(order)) {
            // Every call prepares its pyramid: no dearer than the baseline's call.
            if (baseline) {
                // The verdict compares the unrounded times, so it can differ from the printed
                // ratio: 100.3 against 100.0 shows 1.00 and is still MISSED.
                std::fprintf(out, "at most 1.00 of the baseline: %s", verdict(*trace <= *baseline));
            } else {
                std::fprintf(out, "at most 1.00 of the baseline (none given)");
            }
        } else if (order.pyramids <= 2) {
            // With a floor of 80 ns the limit is 40: a Trace of 36 shows 0.45 under "/floor" and
            // is met.
            std::fprintf(out, "at most 0.50 of the floor: %s", verdict(*trace <= 0.5 * *floor));
        } else if (one_surface) {
            // A system of faces served from the thread's pyramids: as one surface.
            const double over_one = *trace / *one_surface;
            std::fprintf(out, "%.2f of one surface, at most 1.10: %s", over_one, verdict(over_one <= 1.1));
        }
        std::fprintf(out, "\n");
    }

    std::fprintf(out, "\nTrace over the floor (ns per call; each set's pyramids cycled: the default pyramid alone, the\n"
                      "random set's sixteen in turn)\n");
    for (const CaseSet* set : {&random_pyramid_set(), &default_pyramid_set()}) {
        const auto floor = time_of(figures, floor_name(*set));
        for (const RayKind kind : {RayKind::first_hit, RayKind::retry, RayKind::miss}) {
            const auto trace = time_of(figures, entry_name("Trace", *set, kind));
            if (!floor || !trace) {
                complete = false;
                continue;
            }
            const double ratio = *trace / *floor;
            std::fprintf(out, "  %-8s %-10s %8.1f / %6.1f = %5.2f\n", set->name.c_str(), ray_kind_name(kind), *trace,
                         *floor, ratio);
        }
    }

    std::fprintf(out, "\nWhere a Trace of one surface spends its time (ns per call; tolix_core_bench has the core's parts)\n");
    {
        const HostOrder& one = host_orders[0];
        std::optional<double> before;
        // &= does not short-circuit, so the later parts are still printed after one is missing; &&
        // would skip them.
        complete &= print_part(figures, "the floor: 12 conversions, 8 sine-cosine pairs", order_floor_name(one), before, out);
        // The whole call is not the floor plus something, so no difference is printed between the
        // two.
        before.reset();
        complete &= print_part(figures, "whole call, no request (guard, state, key, jitter)",
                               order_name("unrecognised", one), before, out);
        complete &= print_part(figures, "whole call, Trace (adds kernel, records)", order_name("Trace", one), before, out);
        complete &= print_part(figures, "the same from a thread whose flags are clear", order_name("Trace", one, true),
                               before, out);
    }

    std::fprintf(out, "\nThe access to a thread's state from a library loaded with dlopen (ns per call of a probe)\n");
    {
        std::optional<double> before;
        complete &= print_part(figures, "no thread-local access: the call alone", tls_name("none"), before, out);
        complete &= print_part(figures, "initial-exec, 8 bytes (the library before)", tls_name("initial-exec"), before, out);
        // Puts the base back to the bare call. Otherwise the module's model would be shown against
        // initial-exec, not against no access at all.
        before = time_of(figures, tls_name("none"));
        complete &= print_part(figures, "the module's model, its whole state", tls_name("module"), before, out);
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
    // Every ratio in the table divides by these one-thread figures, so there is nothing to print
    // without them. This is the last table, and leaving here skips no other.
    if (!single || !single_cpu || !single_floor) {
        return false;
    }
    // Visits the thread counts register_thread_benchmarks sets up, doubling and then the core
    // count itself: with 6 cores 1, 2, 4, 6.
    for (int n = 1;; n = std::min(2 * n, cores)) {
        const std::string count = "/threads:" + std::to_string(n);
        const auto rate = rate_of(figures, threads + count);
        const auto cpu = median(figures.cpu_ns_per_call, threads + count);
        const auto floor_rate = rate_of(figures, floors + count);
        if (!rate || !cpu || !floor_rate) {
            // No continue here: it would jump past the break below, and with n already at cores
            // the step leaves n unchanged, so the loop would never end.
            complete = false;
        } else {
            const double scaling = *rate / *single;
            std::fprintf(out, "  %7d %12.4g   %6.2f          %8.1f (%.2f)         %6.2f", n, *rate, scaling, *cpu,
                         *cpu / *single_cpu, *floor_rate / *single_floor);
            // The target is for all cores at once, so smaller counts get no verdict. With 8 cores
            // the rate must reach 6.4 times that of one thread.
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

bool print_core_summary(const Figures& figures, int cores, const char* chosen_kernel, std::FILE* out) {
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
            // Looked up only when build_pyramid was measured, since the row shows the difference
            // from it.
            if (const auto prepared = time_of(figures, core_name("prepare_pyramid", set))) {
                std::fprintf(out, "  %-48s %8.1f   %+7.1f\n", "prepare_pyramid (adds the ridges): a miss", *prepared,
                             *prepared - *ns);
            } else {
                complete = false;
            }
        } else {
            complete = false;
        }
        if (const auto ns = time_of(figures, jitter_name())) {
            std::fprintf(out, "  %-48s %8.1f\n", "draw_jitter (every call)", *ns);
        } else {
            complete = false;
        }
        for (const char* operation : {"intersect_with_retry", "trace_pyramid/avx2", "trace_pyramid/two_lanes"}) {
            // A missing operation here does not make the summary incomplete. For
            // intersect_with_retry the last table still notices, as it asks for the same figure.
            if (const auto ns = time_of(figures, core_name(operation, set))) {
                std::fprintf(out, "  %-48s %8.1f\n", operation, *ns);
            }
        }
    }

    std::fprintf(out, "\nA call's angles and the pyramids a thread keeps (ns per call; the host writes new angles into\n"
                      "its table before each call, or leaves them)\n");
    {
        std::optional<double> before;
        complete &= print_part(figures, "new angles, prepared alone", pyramids_name("new_angles_prepared_alone"),
                               before, out);
        complete &= print_part(figures, "new angles, looked up, given a place, prepared, kept",
                               pyramids_name("new_angles_kept"), before, out);
        // Finding kept angles is a separate path, not a step added to preparing new ones, so it
        // starts without a base.
        before.reset();
        complete &= print_part(figures, "the same angles, found kept", pyramids_name("same_angles_found"), before, out);
    }

    std::fprintf(out, "\nThe floating-point state guard of the export (ns per call; the core's request handler,\n"
                      "from a thread whose inexact flag is raised)\n");
    {
        const CaseSet& set = random_pyramid_set();
        // The same two places register_guard_benchmarks registers: the first host order and the
        // random set cycled.
        for (const std::string& where : {std::string(host_orders[0].name), set.name}) {
            for (const char* request : {"Trace", "unrecognised"}) {
                const auto without = time_of(figures, guard_name(request, where, false));
                const auto with = time_of(figures, guard_name(request, where, true));
                if (!without || !with) {
                    complete = false;
                    continue;
                }
                std::fprintf(out, "  %-14s %-12s unguarded %7.1f   guarded %7.1f   %+6.1f\n", request, where.c_str(),
                             *without, *with, *with - *without);
            }
        }
        if (const auto alone = time_of(figures, guard_alone_name())) {
            std::fprintf(out, "  the guard alone (save, set where needed, restore) %7.1f\n", *alone);
        } else {
            complete = false;
        }
    }

    std::fprintf(out, "\nA Trace of one surface over the kernel alone (ns per call; the request handler in the export's\n"
                      "guard, and trace_pyramid in the variant the module chose, on the same rays; target: at most 1.30)\n");
    {
        const HostOrder& one = host_orders[0];
        const auto trace = time_of(figures, guard_name("Trace", one.name, true));
        // The variant's name is part of the key, so chosen_kernel must be spelled as in the
        // registered benchmark or the row is left out.
        const auto kernel = time_of(figures, kernel_order_name(chosen_kernel, one));
        if (trace && kernel) {
            std::fprintf(out, "  %-16s %8.1f / %6.1f = %5.2f  %s\n", one.name, *trace, *kernel, *trace / *kernel,
                         verdict(*trace <= 1.3 * *kernel));
        } else {
            complete = false;
        }
    }

    std::fprintf(out, "\nintersect_with_retry over Embree's rtcIntersect1 (ns per call; target: at most 0.50)\n");
    for (const CaseSet* set : {&random_pyramid_set(), &default_pyramid_set()}) {
        const auto own = time_of(figures, core_name("intersect_with_retry", *set));
        // A build without Embree registers no peer; both sets are then passed over and the summary
        // returns false.
        const auto peer = time_of(figures, peer_name(*set));
        if (!own || !peer) {
            complete = false;
            continue;
        }
        // 20 ns against 50 gives 0.40, printed as 2.5x faster, and is met.
        const double ratio = *own / *peer;
        std::fprintf(out, "  %-8s %8.1f / %6.1f = %5.2f  (%.1fx faster)  %s\n", set->name.c_str(), *own, *peer,
                     ratio, *peer / *own, verdict(ratio <= 0.5));
    }

    return complete;
}

}  // namespace tolix::bench
