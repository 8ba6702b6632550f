// How large a run is before it starts, how far it has come, and how it is stopped: for a
// front end's statement of a long run's size, its progress bar and its stop (Ctrl-C, the
// page's stop button, Python's KeyboardInterrupt).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <string>

namespace tolix::kit {

// Told now and then how many steps of the run are done, out of how many, answering whether to
// go on: false asks the run to stop. A run checks between blocks of its work (rows of the
// beam, blocks of module calls of the pupil bench) and, told to stop there, throws
// RunStopped; the pupil bench's Monte Carlo alone ends early instead and keeps the draws it
// made (a run with the tolerances then finishes with fewer draws).
using RunProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// A run that its progress stopped: nothing of it is to be used.
class RunStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the run was stopped"; }
};

// A run's size before it starts: the steps its progress counts and about how long they take.
struct RunSize {
    std::int64_t steps;  // what the progress counts, out of this many
    std::string noun;    // what a step is: "ray", "module call"
    double seconds;      // a rough time, on one core of an ordinary machine
};

// A run this long states its size before it starts (the command line on standard error, the
// page in its job's label, Python on sys.stderr).
inline constexpr double long_run_seconds = 3.0;

bool is_long(const RunSize& size);

// "about 318000000 module calls, some 50 s".
std::string size_text(const RunSize& size);

// A rough time, to one or two significant digits: "some 50 s", "some 4 min", "some 2 h".
std::string rough_time(double seconds);

// Counts a run's steps where they are made (a module call, in the pupil bench's tracer) and
// tells its progress at most once a block of them. Told to stop, it throws RunStopped, there
// and at every later step, so that every stage of the run, whatever it is doing, stops at
// its next step.
class StepMeter {
public:
    // `progress` may be empty: the meter then only counts. The steps done are told clamped to
    // the total, which is an estimate.
    StepMeter(RunProgress progress, std::int64_t total, std::int64_t block = 1 << 14);

    void step(std::int64_t steps = 1) {
        done_ += steps;
        if (done_ >= next_) {
            tell();
        }
    }
    // The run is done: its progress is told the total (unless it stopped).
    void finish();

    std::int64_t done() const { return done_; }
    std::int64_t total() const { return total_; }
    bool stopped() const { return stopped_; }

private:
    void tell();

    RunProgress progress_;
    std::int64_t total_;
    std::int64_t block_;
    std::int64_t done_ = 0;
    std::int64_t next_;
    bool stopped_ = false;
};

}  // namespace tolix::kit
