// A progress bar on a terminal, drawn only when the work has already taken long enough for a
// person to wonder: on stderr when it is a terminal, or through a writer of a front end's own
// (Python's sys.stderr).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tolix::kit {

class ProgressBar {
public:
    // Each draw is handed the whole line, beginning with a carriage return.
    using Writer = std::function<void(std::string_view line)>;

    // On stderr, when it is a terminal.
    ProgressBar(std::string label, std::int64_t total);
    // Through `writer`, when `shown`.
    ProgressBar(std::string label, std::int64_t total, Writer writer, bool shown);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Cheap when called often: it looks at the clock and redraws at most ten times a second.
    void update(std::int64_t done);
    // Clears the bar's line, if it was drawn.
    void finish();

private:
    std::string label_;
    std::int64_t total_;
    Writer writer_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace tolix::kit
