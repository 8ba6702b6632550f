/*
 * Draws a one-line text bar that redraws over itself with carriage returns. Construction starts
 * the clock; update() hands a finished line to the writer once enough time has gone by, and
 * finish(), which the destructor also runs, wipes that line. The drawn_ flag joins the two, so a
 * bar that never appeared writes nothing at all.
 */
#include "tools/kit/progress_bar.h"

#include <cstdio>
#include <utility>

#include <unistd.h>

namespace tolix::kit {

namespace {

constexpr auto quiet_time = std::chrono::milliseconds(700);
constexpr auto redraw_interval = std::chrono::milliseconds(100);
constexpr int bar_width = 40;

void to_stderr(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

ProgressBar::ProgressBar(std::string label, std::int64_t total)
    : ProgressBar(std::move(label), total, to_stderr, isatty(STDERR_FILENO) == 1) {}

// The test reads the member writer_, which is declared before shown_ and so already set; the
// parameter has been moved from by then.
ProgressBar::ProgressBar(std::string label, std::int64_t total, Writer writer, bool shown)
    : label_(std::move(label)), total_(total), writer_(std::move(writer)), shown_(shown && writer_),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

ProgressBar::~ProgressBar() {
    try {
        finish();
    } catch (...) {  // a writer that fails (a closed stream) leaves the line as it is
    }
}

void ProgressBar::update(std::int64_t done) {
    if (!shown_ || total_ <= 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The redraw interval counts only once a bar is drawn, so the first draw waits for quiet_time
    // alone.
    if (now - start_ < quiet_time || (drawn_ && now - last_draw_ < redraw_interval)) {
        return;
    }
    last_draw_ = now;
    drawn_ = true;
    // Clamping keeps the bar within its ends. With a total of 200, done = 50 fills 40 * 50 / 200 =
    // 10 cells and shows 25%; multiplying before dividing keeps the fraction.
    const std::int64_t shown = done < 0 ? 0 : done > total_ ? total_ : done;
    const int filled = static_cast<int>(bar_width * shown / total_);
    std::string line = "\r" + label_ + " [";
    for (int i = 0; i < bar_width; ++i) {
        line += i < filled ? '#' : '.';
    }
    char percent[8];
    std::snprintf(percent, sizeof percent, "] %3d%%", static_cast<int>(100 * shown / total_));
    writer_(line + percent);
}

void ProgressBar::finish() {
    if (drawn_) {
        // Reset before the write, so that if the writer throws here the destructor does not call
        // it again.
        drawn_ = false;
        writer_("\r\033[K");  // clear the bar's line
    }
}

}  // namespace tolix::kit
