#include "tools/kit/progress_bar.h"

#include <cstdio>

#include <unistd.h>

namespace tolix::kit {

namespace {

constexpr auto quiet_time = std::chrono::milliseconds(700);
constexpr auto redraw_interval = std::chrono::milliseconds(100);
constexpr int bar_width = 40;

}  // namespace

ProgressBar::ProgressBar(const char* label, std::int64_t total)
    : label_(label), total_(total), terminal_(isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t done) {
    if (!terminal_ || total_ <= 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < quiet_time || (drawn_ && now - last_draw_ < redraw_interval)) {
        return;
    }
    last_draw_ = now;
    drawn_ = true;
    const int filled = static_cast<int>(bar_width * done / total_);
    char bar[bar_width + 1];
    for (int i = 0; i < bar_width; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[bar_width] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, static_cast<int>(100 * done / total_));
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (drawn_) {
        std::fprintf(stderr, "\r\033[K");  // clear the bar's line
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace tolix::kit
