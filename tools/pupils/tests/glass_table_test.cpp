// The glass table: every entry's index at the helium d line against its catalogue n_d, a
// glass given by its own fit against the same glass of the table, and the guide's table of
// the glasses (docs/pupils.md) against the table the bench uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pupils/glass_table.h"
#include "tools/pupils/pupil_bench.h"

namespace tolix::pupils {
namespace {

TEST(GlassTable, EveryGlassGivesItsCatalogueIndexAtTheDLine) {
    ASSERT_GE(glass_table().size(), 5u);
    for (const Glass& g : glass_table()) {
        SCOPED_TRACE(std::string(g.name));
        EXPECT_NEAR(sellmeier_index(g, helium_d_line_um), g.n_d, 1e-4);
    }
}

// The maker's catalogue (2017): n_d 1.6201 for N-PSK53, 1.6180 for N-PSK53A, each fit from
// its own shortest wavelength to 2.5 µm; N-F2's data from 0.365 µm.
TEST(GlassTable, TheMakersIndicesAndRangesOfTheNewGlasses) {
    const struct {
        const char* name;
        double n_d;
        double min_um;
    } makers[] = {{"N-PSK53", 1.6201, 0.31}, {"N-PSK53A", 1.6180, 0.32}, {"N-F2", 1.6200, 0.365}};
    for (const auto& m : makers) {
        SCOPED_TRACE(m.name);
        const Glass* g = find_glass(m.name);
        ASSERT_NE(g, nullptr);
        // To the catalogue's four decimals.
        EXPECT_EQ(std::round(sellmeier_index(*g, helium_d_line_um) * 1e4), std::round(m.n_d * 1e4));
        EXPECT_EQ(g->min_um, m.min_um);
        EXPECT_EQ(g->max_um, 2.5);
    }
}

// Both glasses of a two-glass pyramid given by their own fits answer, bit for bit, as the
// same glasses of the table: every pupil, separation, share and signal.
TEST(GlassTable, AGlassByItsOwnFitAnswersAsTheSameGlassOfTheTable) {
    PupilOptions table;
    table.preset = Preset::two_glasses;
    table.glass = "N-PSK53A";
    table.glass_b = "N-PSK53";
    table.angles.base_angle.fill(4.0);
    PupilOptions own = table;
    own.glass = "N-BK7";  // the fits, not the names, give the glasses
    own.glass_b = "CaF2";
    for (const auto& [name, fit, range] :
         {std::tuple{"N-PSK53A", &PupilOptions::glass_sellmeier, &PupilOptions::glass_range},
          std::tuple{"N-PSK53", &PupilOptions::glass_b_sellmeier, &PupilOptions::glass_b_range}}) {
        const Glass* g = find_glass(name);
        ASSERT_NE(g, nullptr);
        own.*fit = SellmeierFit{g->b, g->c};
        own.*range = WavelengthRange{g->min_um, g->max_um};
    }
    const BenchAnswer a = run_bench(table);
    const BenchAnswer b = run_bench(own);
    const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    ASSERT_EQ(a.pupils.pupils.size(), b.pupils.pupils.size());
    for (std::size_t i = 0; i < a.pupils.pupils.size(); ++i) {
        const PupilImage& p = a.pupils.pupils[i];
        const PupilImage& q = b.pupils.pupils[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(same(p.centre_mm.x, q.centre_mm.x) && same(p.centre_mm.y, q.centre_mm.y));
        EXPECT_TRUE(same(p.centroid_mm.x, q.centroid_mm.x) && same(p.centroid_mm.y, q.centroid_mm.y));
        EXPECT_TRUE(same(p.diameter_mm, q.diameter_mm));
        EXPECT_EQ(p.lost.off_detector, q.lost.off_detector);
    }
    for (std::size_t i = 0; i < a.pupils.separations.size(); ++i) {
        EXPECT_TRUE(same(a.pupils.separations[i].gap_mm, b.pupils.separations[i].gap_mm)) << i;
    }
    for (std::size_t i = 0; i < a.modulation.sweep.size(); ++i) {
        EXPECT_TRUE(same(a.modulation.sweep[i].sx, b.modulation.sweep[i].sx)) << i;
    }
    EXPECT_TRUE(same(a.modulation.slope_x, b.modulation.slope_x));
    EXPECT_TRUE(same(a.pupils.layout.detector_distance, b.pupils.layout.detector_distance));
    EXPECT_EQ(a.pupils.module_calls, b.pupils.module_calls);
}

// The cells of a Markdown table's row, trimmed, without the outer bars.
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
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
    const bool square = text.size() > squared.size() && text.compare(text.size() - squared.size(), squared.size(), squared) == 0;
    if (square) {
        text.resize(text.size() - squared.size());
    }
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << "not a number: '" << text << "'";
    return square ? v * v : v;
}

std::vector<double> numbers_of(const std::string& cell, const std::string& separator) {
    std::vector<double> numbers;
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
            if (line.rfind("|", 0) != 0) {
                break;
            }
            rows.push_back(cells_of(line));
        }
    }
    const auto table = glass_table();
    ASSERT_EQ(rows.size(), table.size()) << "the guide's glasses are not the bench's";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Glass& g = table[i];
        SCOPED_TRACE(std::string(g.name));
        ASSERT_EQ(rows[i].size(), 5u);
        EXPECT_EQ(rows[i][0], "`" + std::string(g.name) + "`");
        EXPECT_EQ(numbers_of(rows[i][1], ", "), (std::vector<double>{g.b[0], g.b[1], g.b[2]}));
        EXPECT_EQ(numbers_of(rows[i][2], ", "), (std::vector<double>{g.c[0], g.c[1], g.c[2]}));
        EXPECT_EQ(numbers_of(rows[i][3], " to "), (std::vector<double>{g.min_um, g.max_um}));
        EXPECT_EQ(number_of(rows[i][4]), g.n_d);
    }
}

}  // namespace
}  // namespace tolix::pupils
