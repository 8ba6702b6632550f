// The names nearest to a mistyped one: what the command line suggests for an unknown option or
// view, and what a design's unknown option is answered with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolix::kit {

// How far apart two names are: the fewest letters put in, taken out, changed or swapped with
// the next one that make one the other.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The names nearest to a mistyped one, in the order given: those the fewest edits away, when
// that is at most a third of its letters (or two).
std::vector<std::string> nearest_names(std::string_view typed, const std::vector<std::string>& names);

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& words);

}  // namespace tolix::kit
