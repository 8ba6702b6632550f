/*
 * Measures how many edits part two names, keeps the known names tied for the fewest edits from a
 * typed one, and joins words into a phrase.
 */
#include "tools/kit/nearest_names.h"

#include <algorithm>

namespace tolix::kit {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            // Two neighbours swapped count as one edit, reached from the row two back: "ab" to
            // "ba" is before[0] + 1 = 1, where single changes would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        // After both swaps before is row i - 1, last is row i, and row is scratch for the next
        // pass.
        before.swap(last);
        last.swap(row);
    }
    return last[b.size()];
}

std::vector<std::string> nearest_names(std::string_view typed, const std::vector<std::string>& names) {
    constexpr std::size_t longest_name = 64;  // beyond this no name is near
    std::vector<std::string> found;
    if (typed.size() > longest_name) {
        return found;
    }
    // Both the limit and the smallest distance so far: 12 letters start it at 4, and a name at 2
    // then drops those found at 3.
    std::size_t best = std::max<std::size_t>(2, typed.size() / 3);
    for (const std::string& name : names) {
        const std::size_t d = edit_distance(typed, name);
        if (d < best) {
            best = d;
            found.clear();
        }
        if (d == best) {
            found.push_back(name);
        }
    }
    return found;
}

std::string one_of(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return text;
}

}  // namespace tolix::kit
