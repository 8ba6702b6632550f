// The simulators' parameters against each simulator's own definitions, worked by hand here:
// a real sensor's design (56-pixel pupils, neighbouring centres 60 pixels apart, a 120 x 120
// detector, 0.842 µm, a 6.5 m telescope, 3 λ/D on 48 points), an imperfect pyramid whose
// per-pupil shifts, placed by each simulator's own rules, put every pupil back where it was
// traced, the pupils on the axes or turned, the index HCIPy takes, and refused input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/pupils/simulator_parameters.h"

namespace tolix::pupils {
namespace {

// The four pupils of a square layout as the bench's camera images them, each quadrant's
// light point-inverted: facet 1, the quadrant (+x,+y), at (-h, -h), and so on.
SimulatorInput square_design(double h, double diameter_px) {
    SimulatorInput in;
    in.pupils = {TracedPupil{{-h, -h}, diameter_px}, TracedPupil{{h, -h}, diameter_px},
                 TracedPupil{{h, h}, diameter_px}, TracedPupil{{-h, h}, diameter_px}};
    in.detector_width_px = 120;
    in.detector_height_px = 120;
    in.wavelength_um = 0.842;
    in.modulation_lambda_over_d = 3.0;
    in.modulation_points = 48;
    in.telescope_diameter_m = 6.5;
    in.pyramid_turn_deg = 45.0;
    in.index = {true, {1.03961212, 0.231792344, 1.01046945}, {0.00600069867, 0.0200179144, 103.560653}, 0.0};
    return in;
}

double value_of(const SimulatorParameters& p, const std::string& name) {
    for (const SimulatorParameter& q : p.parameters) {
        if (q.name == name) {
            return q.value;
        }
    }
    ADD_FAILURE() << simulator_name(p.simulator) << " has no " << name;
    return NAN;
}

bool has_parameter(const SimulatorParameters& p, const std::string& name) {
    for (const SimulatorParameter& q : p.parameters) {
        if (q.name == name) {
            return true;
        }
    }
    return false;
}

// The number written right after `key` in the snippet.
double snippet_number(const std::string& snippet, const std::string& key) {
    const std::size_t at = snippet.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in\n" << snippet;
        return NAN;
    }
    return std::strtod(snippet.c_str() + at + key.size(), nullptr);
}

// Every number between `key` and the end of its line, in order.
std::vector<double> snippet_numbers(const std::string& snippet, const std::string& key) {
    std::vector<double> numbers;
    const std::size_t at = snippet.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in\n" << snippet;
        return numbers;
    }
    const std::string line = snippet.substr(at + key.size(), snippet.find('\n', at) - at - key.size());
    const char* c = line.c_str();
    while (*c != '\0') {
        if ((*c >= '0' && *c <= '9') || *c == '-') {
            char* end = nullptr;
            numbers.push_back(std::strtod(c, &end));
            c = end;
        } else {
            ++c;
        }
    }
    return numbers;
}

// What each simulator's own code does, as read from it and typed in here: the name of the pupil of
// our facets 1-4 (the quadrants (+x,+y), (-x,+y), (-x,-y), (+x,-y)), the side of the detector
// (column, row) it puts each, and its signals with the sign a slope towards +x or +y gives.
struct SimulatorFacts {
    Simulator simulator;
    std::array<const char*, 4> pupil;
    std::array<std::array<int, 2>, 4> side;
    std::array<const char*, 2> signal;
    std::array<const char*, 2> formula;
    std::array<const char*, 2> response;
};

const SimulatorFacts own[] = {
    {Simulator::hcipy, {"I_a", "I_d", "I_c", "I_b"}, {{{-1, -1}, {+1, -1}, {+1, +1}, {-1, +1}}}, {"I_x", "I_y"},
     {"I_x = (I_a + I_b − I_c − I_d)/ΣI", "I_y = (I_a − I_b − I_c + I_d)/ΣI"},
     {"a slope towards +x gives I_x > 0", "a slope towards +y gives I_y > 0"}},
    {Simulator::oopao, {"I3", "I4", "I1", "I2"}, {{{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}}}, {"Sx", "Sy"},
     {"Sx = I1 − I2 + I4 − I3", "Sy = I1 − I4 + I2 − I3"},
     {"a slope towards +x gives Sx < 0", "a slope towards +y gives Sy < 0"}},
    {Simulator::specula, {"B", "A", "D", "C"}, {{{-1, -1}, {+1, -1}, {+1, +1}, {-1, +1}}}, {"sx", "sy"},
     {"sx = A + B − C − D", "sy = B + C − A − D"},
     {"a slope towards +y gives sx > 0", "a slope towards +x gives sy > 0"}},
    {Simulator::compass, {"q2", "q4", "q1", "q3"}, {{{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}}}, {"Sx", "Sy"},
     {"Sx = (q1 + q4) − (q2 + q3)", "Sy = (q1 + q3) − (q2 + q4)"},
     {"a slope towards +x gives Sx < 0", "a slope towards +y gives Sy < 0"}},
};

TEST(SimulatorParameters, TheWorkedDesignGivesWhatEachSimulatorTakes) {
    const SimulatorInput in = square_design(30.0, 56.0);
    const double diameter = 6.5;
    const double wavelength_m = 842e-9;
    // The numbers a designer types, by hand: HCIPy's in metres of its output grid, one pixel 6.5/56 m.
    const std::map<Simulator, std::map<std::string, double>> expected = {
        {Simulator::hcipy,
         {{"input_grid dims", 60}, {"input_grid diameter", 60.0 / 56.0 * diameter}, {"output_grid dims", 120},
          {"output_grid diameter", 2.0 * 60.0 / 56.0 * diameter}, {"separation", 60.0 / 56.0 * diameter},
          {"pupil_diameter", diameter}, {"wavelength_0", wavelength_m},
          {"modulation", 3.0 * wavelength_m / diameter}, {"num_steps", 48}}},
        {Simulator::oopao,
         {{"nSubap", 56}, {"n_pix_separation", 4}, {"n_pix_edge", 2}, {"modulation", 3},
          {"nTheta_user_defined", 48}, {"resolution", 112}, {"diameter", diameter}}},
        {Simulator::specula,
         {{"pup_diam", 56}, {"pup_dist", 60}, {"output_resolution", 120}, {"mod_amp", 3}, {"mod_step", 48},
          {"wavelengthInNm", 842}}},
        {Simulator::compass,
         {{"nxsub", 56}, {"pyr_pup_sep", 30}, {"pyr_ampl", 3}, {"pyr_npts", 48}, {"Lambda", 0.842},
          {"image", 256}, {"first column", 68}, {"first row", 68}}},
    };
    const std::array<SimulatorParameters, 4> all = all_simulator_parameters(in);
    for (const SimulatorFacts& facts : own) {
        const SimulatorParameters& p = all[static_cast<std::size_t>(facts.simulator)];
        SCOPED_TRACE(simulator_name(p.simulator));
        ASSERT_EQ(p.problem, "");
        EXPECT_EQ(p.layout, PupilLayout::square);
        for (const auto& [name, value] : expected.at(p.simulator)) {
            EXPECT_DOUBLE_EQ(value_of(p, name), value) << name;
        }
        for (const SimulatorParameter& q : p.parameters) {
            EXPECT_EQ(q.left_off, 0.0) << q.name;
        }
        ASSERT_EQ(p.pupils.size(), 4u);
        for (const SimulatorPupil& u : p.pupils) {
            EXPECT_EQ(u.pupil, facts.pupil[u.facet - 1]) << u.facet;
            EXPECT_EQ(u.column_side, facts.side[u.facet - 1][0]) << u.facet;
            EXPECT_EQ(u.row_side, facts.side[u.facet - 1][1]) << u.facet;
            EXPECT_EQ(u.shift_px.x, 0.0) << u.facet;
            EXPECT_EQ(u.shift_px.y, 0.0) << u.facet;
        }
        ASSERT_EQ(p.signals.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p.signals[i].name, facts.signal[i]);
            EXPECT_EQ(p.signals[i].formula, facts.formula[i]);
            EXPECT_EQ(p.signals[i].sign_text, facts.response[i]);
        }
        // The snippet spells each number as the table does, and reads back to it.
        for (const SimulatorTableRow& row : simulator_table_rows(p)) {
            EXPECT_EQ(std::strtod(row.value.c_str(), nullptr), value_of(p, row.name)) << row.name;
            EXPECT_EQ(row.left_off, "") << row.name;
        }
    }
    // Each in its own configuration form, spelled as the simulator spells it.
    EXPECT_EQ(snippet_number(all[0].snippet, "separation="), 60.0 / 56.0 * diameter);
    EXPECT_EQ(snippet_number(all[0].snippet, "wavelength_0="), wavelength_m);
    EXPECT_NE(all[0].snippet.find("num_steps=48"), std::string::npos);
    EXPECT_NE(all[1].snippet.find("nSubap=56"), std::string::npos);
    EXPECT_NE(all[1].snippet.find("n_pix_separation=4, n_pix_edge=2, nTheta_user_defined=48"), std::string::npos);
    EXPECT_NE(all[1].snippet.find("resolution=112"), std::string::npos);
    EXPECT_NE(all[2].snippet.find("  pup_diam: 56\n  pup_dist: 60\n  output_resolution: 120\n"), std::string::npos);
    EXPECT_NE(all[2].snippet.find("  mod_amp: 3\n  mod_step: 48\n  wavelengthInNm: 842\n"), std::string::npos);
    EXPECT_EQ(all[2].snippet.find("pup_margin"), std::string::npos);  // a gap of 4: its default margins fit
    for (const char* line : {"set_nxsub(56)", "set_pyr_pup_sep(30)", "set_pyr_ampl(3)", "set_pyr_npts(48)",
                             "set_Lambda(0.842)"}) {
        EXPECT_NE(all[3].snippet.find(line), std::string::npos) << line;
    }
}

// Facet 2's pupil moved by (+0.8, +0.8) pixels along the square's side (its distance from the
// axes unchanged), neighbouring centres 60.6 pixels apart: COMPASS's half of it, 30.3, is no
// whole number, nor is OOPAO's gap, 4.6, nor SPECULA's 60.6.
TEST(SimulatorParameters, PerPupilShiftsPutAnImperfectPyramidsPupilsBack) {
    const double h = 30.3;
    SimulatorInput in = square_design(h, 56.0);
    in.pupils[1]->centre_px = {h + 0.8, -h + 0.8};
    const std::array<SimulatorParameters, 4> all = all_simulator_parameters(in);
    for (const SimulatorParameters& p : all) {
        ASSERT_EQ(p.problem, "") << simulator_name(p.simulator);
    }

    // What each whole number leaves off, by hand.
    const auto left_off = [](const SimulatorParameters& p, const std::string& name) -> double {
        for (const SimulatorParameter& q : p.parameters) {
            if (q.name == name) {
                return q.left_off;
            }
        }
        return NAN;
    };
    EXPECT_EQ(value_of(all[3], "pyr_pup_sep"), 30.0);
    EXPECT_NEAR(left_off(all[3], "pyr_pup_sep"), 0.3, 1e-12);
    // OOPAO's gap keeps the detector's parity, so that its camera is the 120 pixels.
    EXPECT_EQ(value_of(all[1], "n_pix_separation"), 4.0);
    EXPECT_NEAR(left_off(all[1], "n_pix_separation"), 0.6, 1e-12);
    EXPECT_EQ(2 * 56 + value_of(all[1], "n_pix_separation") + 2 * value_of(all[1], "n_pix_edge"), 120.0);
    EXPECT_EQ(value_of(all[2], "pup_dist"), 61.0);
    EXPECT_NEAR(left_off(all[2], "pup_dist"), -0.4, 1e-12);
    EXPECT_EQ(simulator_table_rows(all[3])[1].left_off, "0.30 px");

    // Each simulator's own placement, as its code places the pupils, with the shifts as the snippet writes
    // them; then back into the bench's frame (OOPAO's and COMPASS's are the bench's turned by
    // 180 degrees: they keep each quadrant's light on its own side, the bench's camera
    // inverts it).
    const auto expect_back = [&](const char* who, int facet, Point2 own_frame, double turn) {
        const Point2 traced = in.pupils[facet - 1]->centre_px;
        EXPECT_NEAR(turn * own_frame.x, traced.x, 1e-12) << who << " facet " << facet;
        EXPECT_NEAR(turn * own_frame.y, traced.y, 1e-12) << who << " facet " << facet;
    };

    // OOPAO: centres at ±(nSubap + n_pix_separation)/2; apply_shift_wfs(sx, sy) entry i
    // moves I3, I4, I1, I2 (our facets 1-4) by +sx columns and +sy rows.
    {
        const SimulatorParameters& p = all[1];
        const double half = 0.5 * (snippet_number(p.snippet, "nSubap=") + snippet_number(p.snippet, "n_pix_separation="));
        const std::vector<double> shifts = snippet_numbers(p.snippet, "apply_shift_wfs(");
        ASSERT_EQ(shifts.size(), 8u);
        for (int facet = 1; facet <= 4; ++facet) {
            const auto side = own[1].side[facet - 1];
            expect_back("OOPAO", facet, {side[0] * half + shifts[facet - 1], side[1] * half + shifts[facet + 3]}, -1.0);
        }
        // Facet 2, I4 at (-30, +30): its traced (-31.1, +29.5) there.
        EXPECT_NEAR(shifts[1], -1.1, 1e-12);
        EXPECT_NEAR(shifts[5], -0.5, 1e-12);
    }
    // COMPASS: centres pyr_pup_sep along x and along y from the image's centre; rows A-D
    // move the quadrants (+x,-y), (-x,-y), (+x,+y), (-x,+y), our facets 4, 3, 1, 2, a row
    // (mx, my) by -mx columns and -my rows.
    {
        const SimulatorParameters& p = all[3];
        const double sep = snippet_number(p.snippet, "set_pyr_pup_sep(");
        const std::vector<double> rows = snippet_numbers(p.snippet, "set_pyr_misalignments(");
        ASSERT_EQ(rows.size(), 8u);
        const int facet_of_row[4] = {4, 3, 1, 2};
        for (int row = 0; row < 4; ++row) {
            const int facet = facet_of_row[row];
            const auto side = own[3].side[facet - 1];
            expect_back("COMPASS", facet, {side[0] * sep - rows[2 * row], side[1] * sep - rows[2 * row + 1]}, -1.0);
        }
        // Row D, facet 2's q4 at (-30, +30): traced at (-31.1, +29.5) there.
        EXPECT_NEAR(rows[6], 1.1, 1e-12);
        EXPECT_NEAR(rows[7], 0.5, 1e-12);
    }
    // HCIPy and SPECULA take no shift: their squares (separation / 2 in output-grid pixels,
    // pup_dist / 2) and what they leave off, in the bench's own frame.
    {
        const SimulatorParameters& p = all[0];
        EXPECT_FALSE(p.takes_shifts);
        const double spacing = value_of(p, "output_grid diameter") / value_of(p, "output_grid dims");
        const double half = 0.5 * value_of(p, "separation") / spacing;
        for (const SimulatorPupil& u : p.pupils) {
            const auto side = own[0].side[u.facet - 1];
            expect_back("HCIPy", u.facet, {side[0] * half + u.shift_px.x, side[1] * half + u.shift_px.y}, 1.0);
        }
        EXPECT_NEAR(half, h, 1e-12);
    }
    {
        const SimulatorParameters& p = all[2];
        EXPECT_FALSE(p.takes_shifts);
        const double half = 0.5 * snippet_number(p.snippet, "pup_dist: ");
        for (const SimulatorPupil& u : p.pupils) {
            const auto side = own[2].side[u.facet - 1];
            expect_back("SPECULA", u.facet, {side[0] * half + u.shift_px.x, side[1] * half + u.shift_px.y}, 1.0);
        }
    }
}

// The same pupils whichever way the bench's frame stands, a further quarter turn of the
// pyramid moving every facet on by one quadrant, and the axes, where no simulator's square
// can place the pupils.
TEST(SimulatorParameters, TheLayoutDecidesWhichPupilIsWhichAndWhatCanBePlaced) {
    // Upright: each quadrant's light on its own side (a bench whose camera does not invert).
    SimulatorInput upright = square_design(30.0, 56.0);
    for (auto& pupil : upright.pupils) {
        pupil->centre_px = {-pupil->centre_px.x, -pupil->centre_px.y};
    }
    upright.pupils[0]->centre_px.x += 0.25;
    const SimulatorParameters oopao = simulator_parameters(Simulator::oopao, upright);
    ASSERT_EQ(oopao.problem, "");
    EXPECT_EQ(oopao.pupils[0].traced_px.x, 30.25);  // OOPAO's frame is this bench's own
    EXPECT_EQ(oopao.pupils[0].shift_px.x, 0.25);
    const SimulatorParameters hcipy = simulator_parameters(Simulator::hcipy, upright);
    EXPECT_EQ(hcipy.pupils[0].traced_px.x, -30.25);  // HCIPy's is turned by 180 degrees
    // HCIPy's square follows the pupils' mean distance from the axes, 30 + 0.25/8.
    EXPECT_EQ(hcipy.pupils[0].shift_px.x, -30.25 + (30.0 + 0.25 / 8.0));

    // A turn of 135 degrees: facet 1 is the quadrant (-x,+y), its light at (+, -).
    SimulatorInput turned = square_design(30.0, 56.0);
    turned.pyramid_turn_deg = 135.0;
    const Point2 at_135[4] = {{30, -30}, {30, 30}, {-30, 30}, {-30, -30}};
    for (int facet = 1; facet <= 4; ++facet) {
        turned.pupils[facet - 1]->centre_px = at_135[facet - 1];
    }
    for (const SimulatorFacts& facts : own) {
        const SimulatorParameters p = simulator_parameters(facts.simulator, turned);
        SCOPED_TRACE(simulator_name(p.simulator));
        ASSERT_EQ(p.problem, "");
        for (const SimulatorPupil& u : p.pupils) {
            EXPECT_EQ(u.pupil, facts.pupil[u.facet % 4]) << u.facet;
            EXPECT_EQ(u.shift_px.x, 0.0) << u.facet;
        }
    }

    // On the axes (a diamond) and at 30 degrees: what places no pupil, and notes that say why.
    for (const double turn : {0.0, 90.0, 30.0}) {
        SimulatorInput axes = square_design(30.0, 56.0);
        axes.pyramid_turn_deg = turn;
        const Point2 on_axes[4] = {{-42, 0}, {0, -42}, {42, 0}, {0, 42}};
        for (int facet = 1; facet <= 4; ++facet) {
            axes.pupils[facet - 1]->centre_px = on_axes[facet - 1];
        }
        for (const SimulatorParameters& p : all_simulator_parameters(axes)) {
            SCOPED_TRACE(std::string(simulator_name(p.simulator)) + " at " + std::to_string(turn));
            EXPECT_EQ(p.problem, "");
            EXPECT_EQ(p.layout, turn == 30.0 ? PupilLayout::other : PupilLayout::axes);
            for (const char* placing : {"separation", "input_grid dims", "n_pix_separation", "pup_dist", "pyr_pup_sep"}) {
                EXPECT_FALSE(has_parameter(p, placing)) << placing;
            }
            EXPECT_TRUE(p.pupils.empty());
            EXPECT_TRUE(p.signals.empty());
            ASSERT_EQ(p.notes.size(), 1u);
            EXPECT_EQ(p.notes[0].find("theta_rotation") != std::string::npos,
                      p.simulator == Simulator::oopao && turn != 30.0);
            EXPECT_EQ(p.snippet, "# " + p.notes[0] + "\n");
        }
        EXPECT_EQ(value_of(simulator_parameters(Simulator::compass, axes), "nxsub"), 56.0);
    }
}

TEST(SimulatorParameters, HcipysIndexIsTheGlasssSellmeierFitAtAWavelengthInMetres) {
    const PyramidIndex bk7 = pyramid_index(Medium::of_glass(*find_glass("N-BK7")));
    const double b[3] = {1.03961212, 0.231792344, 1.01046945};
    const double c[3] = {0.00600069867, 0.0200179144, 103.560653};
    for (const double lambda_um : {0.4, 0.5876, 0.842, 1.6}) {
        const double l2 = lambda_um * lambda_um;
        const double n = std::sqrt(1.0 + b[0] * l2 / (l2 - c[0]) + b[1] * l2 / (l2 - c[1]) + b[2] * l2 / (l2 - c[2]));
        EXPECT_NEAR(hcipy_refractive_index(bk7, lambda_um * 1e-6), n, 2e-16 * n) << lambda_um;
    }
    EXPECT_NEAR(hcipy_refractive_index(bk7, 0.5876e-6), 1.5168, 1e-4);  // the catalogue's n_d
    EXPECT_EQ(hcipy_refractive_index(pyramid_index(Medium::of_index(1.45)), 0.842e-6), 1.45);

    // The table's row is the index at wavelength_0, and a fixed index says so in the snippet.
    SimulatorInput in = square_design(30.0, 56.0);
    EXPECT_EQ(value_of(simulator_parameters(Simulator::hcipy, in), "refractive_index"),
              hcipy_refractive_index(in.index, 842e-9));
    in.index = pyramid_index(Medium::of_index(1.45));
    EXPECT_NE(simulator_parameters(Simulator::hcipy, in).snippet.find("    return 1.45\n"), std::string::npos);
}

TEST(SimulatorParameters, InputItCannotWorkWithIsRefusedByName) {
    const std::vector<Simulator> every(all_simulators.begin(), all_simulators.end());
    struct Case {
        const char* what;
        void (*spoil)(SimulatorInput&);
        const char* problem;               // part of the problem's sentence
        std::vector<Simulator> refused_by;  // the telescope and the glass: only those that take them
    };
    const Case cases[] = {
        {"a missing pupil", [](SimulatorInput& in) { in.pupils[2].reset(); }, "facet 3 has no pupil", every},
        {"a centre not a number", [](SimulatorInput& in) { in.pupils[0]->centre_px.x = NAN; }, "facet 1's pupil centre", every},
        {"a centre far away", [](SimulatorInput& in) { in.pupils[3]->centre_px.y = 1e300; }, "facet 4's pupil centre", every},
        {"a pupil under a pixel", [](SimulatorInput& in) { in.pupils[1]->diameter_px = 0.5; }, "facet 2's pupil must be 1 to", every},
        {"an infinite pupil", [](SimulatorInput& in) { in.pupils[1]->diameter_px = INFINITY; }, "facet 2's pupil must be 1 to", every},
        {"no detector", [](SimulatorInput& in) { in.detector_width_px = 0; }, "the detector's width", every},
        {"a wavelength below zero", [](SimulatorInput& in) { in.wavelength_um = -0.8; }, "the centre wavelength", every},
        {"a modulation not a number", [](SimulatorInput& in) { in.modulation_lambda_over_d = NAN; }, "the modulation radius", every},
        {"no modulation points", [](SimulatorInput& in) { in.modulation_points = 0; }, "the modulation circle's points", every},
        {"a pupil on the wrong side", [](SimulatorInput& in) { in.pupils[1]->centre_px.x = -30; }, "one in each quadrant", every},
        {"no telescope", [](SimulatorInput& in) { in.telescope_diameter_m = 0; }, "the telescope's diameter",
         {Simulator::hcipy, Simulator::oopao}},
        {"a glass that gives no index", [](SimulatorInput& in) { in.index.c[0] = NAN; }, "the pyramid's index",
         {Simulator::hcipy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorInput in = square_design(30.0, 56.0);
        c.spoil(in);
        for (const SimulatorParameters& p : all_simulator_parameters(in)) {
            SCOPED_TRACE(simulator_name(p.simulator));
            if (std::find(c.refused_by.begin(), c.refused_by.end(), p.simulator) == c.refused_by.end()) {
                EXPECT_EQ(p.problem, "");
                continue;
            }
            EXPECT_NE(p.problem.find(c.problem), std::string::npos) << p.problem;
            EXPECT_TRUE(p.parameters.empty());
            EXPECT_TRUE(p.pupils.empty());
            // Nothing to paste but the reason, as a comment.
            EXPECT_EQ(p.snippet.rfind("# ", 0), 0u) << p.snippet;
            EXPECT_EQ(p.snippet.find('\n'), p.snippet.size() - 1) << p.snippet;
        }
    }
}

}  // namespace
}  // namespace tolix::pupils
