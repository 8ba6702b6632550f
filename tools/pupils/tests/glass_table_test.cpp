// The glass table: every entry's index at the helium d line against its catalogue n_d, and
// the guide's table of the glasses (docs/pupils.md) against the table the bench uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pupils/glass_table.h"

namespace tolix::pupils {
namespace {

TEST(GlassTable, EveryGlassGivesItsCatalogueIndexAtTheDLine) {
    // A table left empty would let the loop below pass with nothing checked.
    ASSERT_GE(glass_table().size(), 5u);
    for (const Glass& g : glass_table()) {
        SCOPED_TRACE(std::string(g.name));
        EXPECT_NEAR(sellmeier_index(g, helium_d_line_um), g.n_d, 1e-4);
    }
}

// The cells of a Markdown table's row, trimmed, without the outer bars.
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts past the leading bar. A cell is stored when its closing bar is met, so text after the
    // last bar is dropped: "| a | b |" gives "a" and "b".
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
            // A blank cell has no first character to find, and substr from npos would throw.
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// A number as the guide writes it: decimal digits, or "0.0684043²" for a square.
double number_of(std::string text) {
    const std::string squared = "\u00b2";
    // The sign takes more than one byte in UTF-8, so its length comes from the string.
    // "0.0684043²" is cut to 0.0684043 and returned as about 0.004679.
    const bool square = text.size() > squared.size() && text.compare(text.size() - squared.size(), squared.size(), squared) == 0;
    if (square) {
        text.resize(text.size() - squared.size());
    }
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    // stod stops quietly at the first character it can't use, so trailing text shows up here; text
    // with no number at all makes it throw.
    EXPECT_EQ(used, text.size()) << "not a number: '" << text << "'";
    return square ? v * v : v;
}

std::vector<double> numbers_of(const std::string& cell, const std::string& separator) {
    std::vector<double> numbers;
    // The last piece has no separator after it, so end falls back to the cell's size and the next
    // start lands beyond it. For "1, 2" the starts are 0 and 3, then 6 ends the loop.
    for (std::size_t start = 0; start <= cell.size();) {
        const std::size_t end = std::min(cell.find(separator, start), cell.size());
        numbers.push_back(number_of(cell.substr(start, end - start)));
        start = end + separator.size();
    }
    return numbers;
}

TEST(GlassTable, TheGuidesTableIsTheBenchs) {
    std::ifstream guide(TOLIX_PUPILS_GUIDE);
    ASSERT_TRUE(guide) << TOLIX_PUPILS_GUIDE;
    std::vector<std::vector<std::string>> rows;
    bool in_table = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.rfind("| Name | B\u2081, B\u2082, B\u2083 |", 0) == 0) {
            in_table = true;
            ASSERT_EQ(cells_of(line), (std::vector<std::string>{"Name", "B\u2081, B\u2082, B\u2083",
                                                                "C\u2081, C\u2082, C\u2083 (\u00b5m\u00b2)",
                                                                "Range (\u00b5m)", "n_d"}));
        } else if (in_table && line.rfind("|---", 0) != 0) {
            // The first line without a bar ends the table, which keeps any later table out of the
            // rows.
            if (line.rfind("|", 0) != 0) {
                break;
            }
            rows.push_back(cells_of(line));
        }
    }
    const auto table = glass_table();
    // Also fails when the heading was never found, as rows is then empty. It must stop the test,
    // since the loop indexes both lists together and so expects the same order in both.
    ASSERT_EQ(rows.size(), table.size()) << "the guide's glasses are not the bench's";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Glass& g = table[i];
        SCOPED_TRACE(std::string(g.name));
        ASSERT_EQ(rows[i].size(), 5u);
        EXPECT_EQ(rows[i][0], "`" + std::string(g.name) + "`");
        // Compared without a tolerance: the guide's digits must read back as the very doubles the
        // table holds, squares included.
        EXPECT_EQ(numbers_of(rows[i][1], ", "), (std::vector<double>{g.b[0], g.b[1], g.b[2]}));
        EXPECT_EQ(numbers_of(rows[i][2], ", "), (std::vector<double>{g.c[0], g.c[1], g.c[2]}));
        EXPECT_EQ(numbers_of(rows[i][3], " to "), (std::vector<double>{g.min_um, g.max_um}));
        EXPECT_EQ(number_of(rows[i][4]), g.n_d);
    }
}

}  // namespace
}  // namespace tolix::pupils
