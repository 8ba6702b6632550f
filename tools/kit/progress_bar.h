// A progress bar on stderr, drawn only when stderr is a terminal and the work has already
// taken long enough for a person to wonder.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolix::kit {

class ProgressBar {
public:
    ProgressBar(const char* label, std::int64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Cheap when called often: it looks at the clock and redraws at most ten times a second.
    void update(std::int64_t done);
    void finish();

private:
    const char* label_;
    std::int64_t total_;
    bool terminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace tolix::kit
