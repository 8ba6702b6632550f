#include "surface/text_requests.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tolix::surface {

namespace {

// Writes the characters and the terminator, and not one byte more.
void write_text(RayData* ray, std::string_view answer) noexcept {
    auto* text = reinterpret_cast<unsigned char*>(ray) + offsetof(RayData, text);
    std::memcpy(text, answer.data(), answer.size());
    text[answer.size()] = 0;
}

constexpr std::string_view empty_text = "";
constexpr std::string_view parameter_names[] = {"Angle B1", "Angle B2", "Angle B3", "Angle B4"};
constexpr std::string_view extra_names[] = {"Angle dB1", "Angle dB2", "Angle dB3", "Angle dB4",
                                            "Angle dT1", "Angle dT2", "Angle dT3", "Angle dT4"};

}  // namespace

void answer_describe(RayData* ray, std::int32_t item_index) noexcept {
    if (item_index == 0) {
        write_text(ray, surface_description);
    } else if (item_index == 1 || item_index == 2) {
        write_text(ray, empty_text);
    }
    // Any other sub-index leaves the text as the host left it.
}

void answer_name_parameter(RayData* ray, std::int32_t item_index) noexcept {
    // Unsigned, so a negative sub-index is out of range.
    const auto entry = static_cast<std::uint32_t>(item_index);
    write_text(ray, entry < std::size(parameter_names) ? parameter_names[entry] : empty_text);
}

void answer_name_extra(RayData* ray, std::int32_t item_index) noexcept {
    // extra[1] is the first named entry; 0 wraps to 2^32 - 1 and is out of range too.
    const auto entry = static_cast<std::uint32_t>(item_index) - 1u;
    write_text(ray, entry < std::size(extra_names) ? extra_names[entry] : empty_text);
}

}  // namespace tolix::surface
