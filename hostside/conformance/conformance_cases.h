// One table of host calls, run by the native tests and, through the Windows loader, by the
// test host against both DLLs: the same inputs must give the same answers everywhere.
//
// Every input is a literal, so each platform fills exactly the same bytes. Each case is one
// call; the table runs in order on a fresh thread, so case i is that thread's call i and
// its retry jitter is the generator's draw i.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::conformance {

// What a case must give besides the rules every request follows (see check_answer).
struct Expected {
    std::optional<std::int32_t> result{}; // traces: the exact result, when the case fixes it
    const char* text = nullptr;           // text requests: the answer; nullptr: text untouched
    std::optional<optics::Vector3> hit{}; // traces that hit: the hit point, to 1e-8
    std::optional<double> sag{};          // Sag: the height, to 1e-8
    std::int32_t params_cleared_through = -1;  // Defaults: last param entry set to 0.0
    std::int32_t extras_cleared_through = -1;  // Defaults: last extra entry set to 0.0
    bool needs_retry = false;             // the given ray meets no facet; only the retry can
};

struct ConformanceCase {
    const char* name = nullptr;
    std::int32_t request = 0;
    std::int32_t item_index = 0;
    optics::PyramidAngles angles = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
    optics::Vector3 start = {1.0, 0.0, -5.0};
    optics::Vector3 direction = {0.0, 0.0, 1.0};
    double index_before = 1.0;
    double index_after = 1.5;
    std::int32_t fail_code = 1;
    std::int32_t param_last = 3;
    std::int32_t extra_last = 8;
    const char* text_before = nullptr;  // a longer text the host left in the buffer
    Expected expected{};
};

std::span<const ConformanceCase> conformance_cases();

}  // namespace tolix::conformance
