/*
 * Words a run's estimated size and time in rounded figures, and meters the run as it goes.
 * StepMeter counts in its inline step() and enters tell() only when the count reaches next_, so
 * the progress function is called about once a block; a refusal becomes a RunStopped exception.
 */
#include "tools/kit/progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/kit/number_text.h"

namespace tolix::kit {

namespace {

// Two significant digits for 10 and more (318 -> 320), the nearest whole number below.
double two_digits(double v) {
    if (!(v >= 10.0)) {
        return std::round(v);
    }
    // The power of ten that leaves two digits before the point: 4567 gives scale 100, then 46,
    // then 4600.
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 1.0);
    return std::round(v / scale) * scale;
}

// A count of an estimate, to two significant digits in words a designer reads at a glance:
// "9000", "45 thousand", "2.5 million", "320 million".
std::string rough_count(std::int64_t n) {
    constexpr std::pair<double, const char*> scales[] = {{1e9, " billion"}, {1e6, " million"}, {1e4, " thousand"}};
    const double v = static_cast<double>(n);
    for (const auto& [scale, word] : scales) {
        if (v >= scale) {
            // Thousands start at 10 000 but are still counted in units of 1000.
            const double s = scale == 1e4 ? 1e3 : scale;
            const double in_words = v / s;
            if (in_words < 10.0) {  // one decimal, none when it is 0: "2.5 billion", "4 million"
                // Rounding in tenths carries over cleanly: 9.96 million gives 100 tenths and reads
                // "10 million".
                const auto tenths = static_cast<std::int64_t>(std::round(in_words * 10.0));
                return number_text::whole(tenths / 10) + (tenths % 10 != 0 ? "." + number_text::whole(tenths % 10) : "") +
                       word;
            }
            return number_text::whole(static_cast<std::int64_t>(two_digits(in_words))) + word;
        }
    }
    return number_text::whole(n);
}

}  // namespace

bool is_long(const RunSize& size) { return size.seconds >= long_run_seconds; }

std::string rough_time(double seconds) {
    if (!(seconds >= 90.0)) {
        return "some " + number_text::whole(static_cast<std::int64_t>(two_digits(std::max(seconds, 1.0)))) + " s";
    }
    if (seconds < 90.0 * 60.0) {
        return "some " + number_text::whole(static_cast<std::int64_t>(two_digits(seconds / 60.0))) + " min";
    }
    // The cap keeps the conversion to a whole number in range, even for an infinite time.
    return "some " + number_text::whole(static_cast<std::int64_t>(two_digits(std::min(seconds / 3600.0, 1e6)))) + " h";
}

std::string size_text(const RunSize& size) {
    const std::string count = rough_count(size.steps);
    const bool one = count == "1";
    return "about " + count + " " + size.noun + (one ? "" : "s") + ", " + rough_time(size.seconds);
}

StepMeter::StepMeter(RunProgress progress, std::int64_t total, std::int64_t block)
    : progress_(std::move(progress)), total_(std::max<std::int64_t>(total, 1)), block_(std::max<std::int64_t>(block, 1)),
      next_(progress_ ? 0 : std::numeric_limits<std::int64_t>::max()) {}

void StepMeter::tell() {
    // Testing stopped_ first means the progress function is not asked again after it has refused.
    if (stopped_ || !progress_(std::min(done_, total_), total_)) {
        stopped_ = true;
        next_ = 0;  // every later step stops again
        throw RunStopped();
    }
    next_ = done_ + block_;
}

void StepMeter::finish() {
    if (progress_ && !stopped_) {
        progress_(total_, total_);
    }
}

}  // namespace tolix::kit
