/*
 * Turns the bench's traced pupils into the values that HCIPy, OOPAO, SPECULA and COMPASS take to
 * stand their pyramid pupils in the same places. simulator_parameters checks the input, sorts the
 * turn into a layout, fits a square to the pupils and hands it to one function per simulator,
 * which appends parameters, pupils and notes to a SimulatorParameters. The checks come first
 * because the later steps dereference the pupils and round to integers without testing again.
 * Numbers that place pupils need the square layout; otherwise a note says why they are absent. The
 * row functions at the end turn the result into text.
 */
#include "tools/pupils/simulator_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tools/kit/number_text.h"
#include "tools/pupils/simulator_conventions.h"
#include "tools/pupils/simulator_snippets.h"

namespace tolix::pupils {

namespace {

namespace text = kit::number_text;

// Pixels and counts beyond any detector the bench takes: refused before anything is rounded.
constexpr double largest_pixels = 1e6;
// A larger turn, or NaN, makes layout_of_turn answer PupilLayout::other, which spares
// facet_quadrants magnitudes at which the turn minus 45 would round.
constexpr double largest_turn_deg = 1e6;

std::string px(double v) { return text::fixed(v, 2) + " px"; }

// A value of the bench's in `unit`, shifted by `exponent` decimal places (micrometres to
// nanometres: 3): the double nearest to the decimal the shortest text of `v` spells, so that
// 0.842 µm gives 842 nm and 8.42e-07 m, not 842.0000000000001.
double decimal_shift(double v, int exponent) {
    // The shortest text may carry its own exponent, which is split off and added to: 0.842 shifted
    // by 3 becomes "0.842e3", read as 842. Multiplying by 1000 instead could land on a
    // neighbouring double.
    std::string digits = text::shortest(v);
    int e = 0;
    if (const std::size_t at = digits.find('e'); at != std::string::npos) {
        e = std::atoi(digits.c_str() + at + 1);
        digits.resize(at);
    }
    return std::strtod((digits + "e" + std::to_string(e + exponent)).c_str(), nullptr);
}

// Half away from zero; only for values checked to lie within largest_pixels.
long long rounded(double v) { return static_cast<long long>(std::round(v)); }

// A value passed on unrounded: the whole flag is false and nothing is left off, so
// simulator_table_rows leaves that column blank.
SimulatorParameter typed(std::string name, double value, std::string unit, std::string meaning) {
    return {std::move(name), value, std::move(unit), false, 0.0, true, std::move(meaning)};
}

SimulatorParameter typed_whole(std::string name, long long value, double traced, std::string unit,
                               std::string meaning) {
    const auto v = static_cast<double>(value);
    return {std::move(name), v, std::move(unit), true, traced - v, true, std::move(meaning)};
}

// A whole number worked out from other values rather than rounded from a traced one, so nothing is
// left off. The flag before the meaning is false, where typed and typed_whole set it true; compass
// uses this for its image and the detector's crop.
SimulatorParameter made_whole(std::string name, long long value, std::string unit, std::string meaning) {
    return {std::move(name), static_cast<double>(value), std::move(unit), true, 0.0, false, std::move(meaning)};
}

// Returns the first problem found as a sentence, or "" when there is none. The later steps rely on
// it: they dereference the four optionals untested and cast doubles to integers, which is
// undefined when the value is out of range. The telescope's diameter and the pyramid's index are
// checked in simulator_parameters, since not every simulator takes them.
std::string input_problem(const SimulatorInput& in) {
    const auto width_problem = [](const char* what, int v) -> std::string {
        if (v >= 1 && v <= largest_pixels) {
            return "";
        }
        return std::string("the detector's ") + what + " must be 1 to 1000000 pixels, not " + text::whole(v);
    };
    if (auto p = width_problem("width", in.detector_width_px); !p.empty()) {
        return p;
    }
    if (auto p = width_problem("height", in.detector_height_px); !p.empty()) {
        return p;
    }
    // The comparison is negated for NaN, which is greater than nothing and so is refused; testing
    // for <= 0.0 would let it through. Infinity passes the comparison and needs isfinite.
    if (!(in.wavelength_um > 0.0) || !std::isfinite(in.wavelength_um)) {
        return "the centre wavelength must be a positive number of µm, not " + text::general(in.wavelength_um);
    }
    if (!(in.modulation_lambda_over_d >= 0.0) || !std::isfinite(in.modulation_lambda_over_d)) {
        return "the modulation radius must be a number of λ/D, 0 or more, not " +
               text::general(in.modulation_lambda_over_d);
    }
    if (in.modulation_points < 1 || in.modulation_points > largest_pixels) {
        return "the modulation circle's points must be 1 to 1000000, not " + text::whole(in.modulation_points);
    }
    for (int facet = 1; facet <= 4; ++facet) {
        const std::string f = "facet " + text::whole(facet);
        const std::optional<TracedPupil>& p = in.pupils[facet - 1];
        if (!p) {
            return f + " has no pupil at the centre wavelength";
        }
        if (!(std::fabs(p->centre_px.x) <= largest_pixels) || !(std::fabs(p->centre_px.y) <= largest_pixels)) {
            return f + "'s pupil centre must lie within 1000000 pixels of the detector's centre, not at (" +
                   text::general(p->centre_px.x) + ", " + text::general(p->centre_px.y) + ")";
        }
        // With 1 px as the least, the mean diameter that hcipy divides by and the rounded one the
        // others give are at least 1 too.
        if (!(p->diameter_px >= 1.0) || !(p->diameter_px <= largest_pixels)) {
            return f + "'s pupil must be 1 to 1000000 pixels across, not " + text::general(p->diameter_px);
        }
    }
    return "";
}

// Where the bench's pupils stand in the square layout.
struct Square {
    std::array<int, 4> quadrant;   // each facet's quadrant of the focal plane
    int side;                      // -1: each quadrant's pupil on the opposite side of the detector; +1: its own
    double half_side_px;           // h: the mean of the pupils' distances from the detector's axes
    double diameter_px;            // the mean of the four
};

// Each quarter turn beyond 45 degrees moves the facets on by one quadrant: 45 gives {0, 1, 2, 3},
// 135 gives {1, 2, 3, 0}. For a turn that is not PupilLayout::square the cast would cut off a
// fraction and name a wrong quadrant.
std::array<int, 4> facet_quadrants(double turn_deg) {
    // A whole number of quarter turns from 45 degrees (layout_of_turn says so).
    double quarters = std::fmod((turn_deg - 45.0) / 90.0, 4.0);
    // fmod keeps the sign: a turn of -45 gives -1, brought to 3, so facet 1 lies in quadrant 3,
    // (+x,-y), and no index below is negative.
    if (quarters < 0.0) {
        quarters += 4.0;
    }
    const int k = static_cast<int>(quarters);
    return {k % 4, (1 + k) % 4, (2 + k) % 4, (3 + k) % 4};
}

// Zero has a sign of its own, so a pupil centred exactly on an axis matches neither side in
// square_of, and the square is refused.
int sign_of(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }

// The square the traced pupils make, or why they make none.
std::string square_of(const SimulatorInput& in, Square& sq) {
    // Expects input that input_problem accepted and a turn that layout_of_turn calls square. When
    // a reason is returned, sq is only partly filled and simulator_parameters goes no further with
    // it.
    sq.quadrant = facet_quadrants(in.pyramid_turn_deg);
    int inverted = 0;
    int upright = 0;
    for (int facet = 1; facet <= 4; ++facet) {
        const QuadrantSigns q = quadrants[sq.quadrant[facet - 1]];
        const Point2 c = in.pupils[facet - 1]->centre_px;
        // Both coordinates must agree. For a facet in quadrant (+x,+y), a centre at (-30, -31)
        // counts as inverted, (30, 31) as upright and (-30, 31) as neither. Three of one kind and
        // one of the other make no square, since a single side has to describe all four.
        inverted += sign_of(c.x) == -q.x && sign_of(c.y) == -q.y;
        upright += sign_of(c.x) == q.x && sign_of(c.y) == q.y;
    }
    if (inverted != 4 && upright != 4) {
        std::string where;
        for (int facet = 1; facet <= 4; ++facet) {
            const Point2 c = in.pupils[facet - 1]->centre_px;
            where += (facet > 1 ? ", " : "") + text::whole(facet) + " at (" + text::fixed(c.x, 2) + ", " +
                     text::fixed(c.y, 2) + ")";
        }
        return "the pupils do not stand one in each quadrant of the detector as the pyramid's turn of " +
               text::general(in.pyramid_turn_deg) + "° puts them (facets " + where + " px)";
    }
    sq.side = inverted == 4 ? -1 : 1;
    double outward = 0.0;
    // Set to zero again because simulator_parameters has already summed the mean diameter into it;
    // adding on top would double it.
    sq.diameter_px = 0.0;
    for (int facet = 1; facet <= 4; ++facet) {
        const QuadrantSigns q = quadrants[sq.quadrant[facet - 1]];
        const TracedPupil& p = *in.pupils[facet - 1];
        // The expected signs turn each coordinate into a distance outward, positive after the
        // check above. Eight distances are summed, hence 0.125: with side -1, a facet in (+x,+y)
        // at (-30, -31) adds 61, and four pupils like it give 244 / 8 = 30.5.
        outward += sq.side * q.x * p.centre_px.x + sq.side * q.y * p.centre_px.y;
        sq.diameter_px += 0.25 * p.diameter_px;
    }
    sq.half_side_px = 0.125 * outward;
    return "";
}

// Each facet's pupil in the simulator's frame against its ideal square of half side h.
void place_pupils(SimulatorParameters& p, const SimulatorInput& in, const Square& sq, double h) {
    // h follows from the simulator's own parameters, rounded where it takes whole pixels, so
    // shift_px holds both the pupils' departure from a square and what the rounding left.
    const SimulatorConvention& c = convention(p.simulator);
    // +1: the simulator's frame is the bench's; -1: the bench's turned by 180 degrees.
    const double frame = c.side * sq.side;
    p.takes_shifts = *c.shift_entry != '\0';
    for (int facet = 1; facet <= 4; ++facet) {
        const int quadrant = sq.quadrant[facet - 1];
        const QuadrantSigns q = quadrants[quadrant];
        const Point2 traced = in.pupils[facet - 1]->centre_px;
        // The last member starts as NAN, so that a simulator without shifts holds no number that
        // could pass for a shift of zero.
        SimulatorPupil u{facet, c.pupil_of_quadrant[quadrant], c.side * q.x, c.side * q.y, {}, {}, {}, "", {NAN, NAN}};
        u.traced_px = {frame * traced.x, frame * traced.y};
        // Traced and ideal points carry the same signs. With OOPAO (side +1) and a point-inverted
        // bench, quadrant (+x,+y) traced at (-30.4, -30.1) becomes (30.4, 30.1) against an ideal
        // (30, 30): a shift of (0.4, 0.1).
        u.ideal_px = {h * u.column_side, h * u.row_side};
        u.shift_px = {u.traced_px.x - u.ideal_px.x, u.traced_px.y - u.ideal_px.y};
        if (p.takes_shifts) {
            u.entry = std::string(c.shift_entry) + c.entry_of_quadrant[quadrant];
            // (+ 0.0: a zero shift taken with the opposite sign is written 0, not -0.)
            u.entry_value = {c.entry_sign * u.shift_px.x + 0.0, c.entry_sign * u.shift_px.y + 0.0};
        }
        p.pupils.push_back(u);
    }
}

// Names are looked up by quadrant, which lets add_signals write the same rule once with the
// simulator's names and once with ours.
std::string signal_body(const SignalRule& r, const std::array<std::string, 4>& name_of_quadrant,
                        const std::string& sum) {
    const auto name = [&](int i) { return name_of_quadrant[r.terms[i].quadrant]; };
    if (r.form == SignalForm::grouped) {
        // The signs are not read in this form: a grouped rule must list its two added terms first
        // and its two subtracted ones last, as COMPASS's rows in the table do.
        return "(" + name(0) + " + " + name(1) + ") − (" + name(2) + " + " + name(3) + ")";
    }
    std::string body;
    for (int i = 0; i < 4; ++i) {
        const bool minus = r.terms[i].sign < 0;
        body += i == 0 ? (minus ? "−" : "") : (minus ? " − " : " + ");
        body += name(i);
    }
    return r.form == SignalForm::normalised ? "(" + body + ")/" + sum : body;
}

// Needs sq.quadrant as square_of fills it, so it is called for the square layout only. own and
// ours are indexed by quadrant, not by facet, because the signal terms are: after a turn of 135,
// facet 1 fills slot 1.
void add_signals(SimulatorParameters& p, const Square& sq) {
    const SimulatorConvention& c = convention(p.simulator);
    std::array<std::string, 4> own{};
    std::array<std::string, 4> ours{};
    for (int facet = 1; facet <= 4; ++facet) {
        const int quadrant = sq.quadrant[facet - 1];
        own[quadrant] = c.pupil_of_quadrant[quadrant];
        ours[quadrant] = "P" + text::whole(facet);
    }
    for (const SignalRule& r : c.signals) {
        // A phase slope towards +x moves the focus towards +x: the quadrants with x > 0 gain.
        int along_x = 0;
        int along_y = 0;
        for (const SignalTerm& t : r.terms) {
            along_x += t.sign * quadrants[t.quadrant].x;
            along_y += t.sign * quadrants[t.quadrant].y;
        }
        // The direction is worked out from the terms. HCIPy's I_x adds quadrants 0 and 3 and
        // subtracts 2 and 1, so along_x is 4 and along_y 0: axis x, sign +1. OOPAO's Sx adds 2 and
        // 1 and subtracts 3 and 0, so along_x is -4 and a slope towards +x gives Sx < 0.
        const char axis = along_x != 0 ? 'x' : 'y';
        const int sign = sign_of(along_x != 0 ? along_x : along_y);
        p.signals.push_back({r.name, std::string(r.name) + " = " + signal_body(r, own, c.pupil_sum),
                             std::string(r.name) + " = " + signal_body(r, ours, "ΣP"), axis, sign,
                             std::string("a slope towards +") + axis + " gives " + r.name + (sign > 0 ? " > 0" : " < 0")});
    }
}

// Reads p.pupils, so place_pupils must have run; with no pupils placed it gives 0. A shift of
// (0.3, 0.4) counts as 0.5.
double largest_shift(const SimulatorParameters& p) {
    double largest = 0.0;
    for (const SimulatorPupil& u : p.pupils) {
        largest = std::fmax(largest, std::hypot(u.shift_px.x, u.shift_px.y));
    }
    return largest;
}

// For layouts other than the square. Once PupilLayout::other is dealt with, the pupils stand on
// the axes, where OOPAO gets a text of its own because it can turn its pyramid.
std::string no_square_note(const SimulatorParameters& p, const SimulatorInput& in) {
    const std::string name = simulator_name(p.simulator);
    if (p.layout == PupilLayout::other) {
        return "The pyramid is turned by " + text::general(in.pyramid_turn_deg) +
               "°: its pupils stand neither in a square aligned with the detector's rows nor on its axes, and " + name +
               " places its pupils in such a square only, so the bench gives no numbers that place them.";
    }
    if (p.simulator == Simulator::oopao) {
        return "The pupils stand on the detector's axes (a diamond). OOPAO can turn its pyramid (theta_rotation, "
               "in radians: a quarter of π either way puts its square on the axes), but which way it counts that "
               "angle (which of its pupils is which of our facets) and how its camera and n_pix_separation follow "
               "the turn are not known here, so the bench gives no numbers that place its pupils; turn the pyramid "
               "by 45° for the square, where it gives them all.";
    }
    return "The pupils stand on the detector's axes (a diamond): " + name +
           " places its four pupils in a 2 × 2 square aligned with the rows and cannot turn its pyramid, so the "
           "bench gives no numbers that place them; turn the pyramid by 45° for the square.";
}

// What the parameters can place: the square, or nothing (a note says why).
bool places(const SimulatorParameters& p) { return p.layout == PupilLayout::square; }

// Lengths are given in metres across the telescope's pupil, one detector pixel being diameter / d,
// so the separation needs no rounding and only the sample counts are whole. What does not depend
// on the square is given in the other layouts too.
void hcipy(SimulatorParameters& p, const SimulatorInput& in, const Square& sq) {
    const double d = sq.diameter_px;
    const double diameter = in.telescope_diameter_m;
    const double wavelength = decimal_shift(in.wavelength_um, -6);
    // With d = 50 px and an 8 m telescope, 64 samples span 64 / 50 * 8 = 10.24 m.
    const auto grid_m = [&](double samples) { return (samples / d) * diameter; };
    const double n = hcipy_refractive_index(in.index, wavelength);
    const std::string glass = in.index.sellmeier ? "the glass's Sellmeier fit" : "one index at every wavelength";
    // Appends a grid's count and its extent together, from the same number of pixels, which keeps
    // the spacing of the input and output grids equal.
    const auto grid = [&](const std::string& which, const std::string& axis, int pixels, const std::string& what) {
        const std::string name = which + " dims" + axis;
        p.parameters.push_back(typed(name, pixels, "", what + " (make_pupil_grid's dims)"));
        p.parameters.push_back(typed(which + " diameter" + axis, grid_m(pixels), "m",
                                     "its extent: one sample is the telescope's diameter over the pupil's " +
                                         px(d) + " (make_pupil_grid's diameter)"));
    };
    if (places(p)) {
        const double neighbours = 2.0 * sq.half_side_px;
        // With d = 47.3 and neighbours 60.8 px apart this takes max(48, 61) = 61; overlapping
        // pupils 40 px apart still get 48, so the grid covers the pupil.
        const auto samples = static_cast<int>(std::fmax(std::ceil(d), static_cast<double>(rounded(neighbours))));
        grid("input_grid", "", samples,
             "the pupil grid's samples across, sampled as the detector: the neighbouring centres' distance, at least "
             "the pupil");
    }
    if (in.detector_width_px == in.detector_height_px) {
        grid("output_grid", "", in.detector_width_px, "the detector's pixels across");
    } else {
        grid("output_grid", " x", in.detector_width_px, "the detector's columns");
        grid("output_grid", " y", in.detector_height_px, "the detector's rows");
    }
    if (places(p)) {
        const double neighbours = 2.0 * sq.half_side_px;
        p.parameters.push_back(typed("separation", (neighbours / d) * diameter, "m",
                                     "the distance between neighbouring pupils' centres at wavelength_0, " +
                                         px(neighbours) + " of the output grid"));
    }
    p.parameters.push_back(typed("pupil_diameter", diameter, "m",
                                 "the telescope's diameter: with the output grid's spacing, pupils " + px(d) +
                                     " across"));
    p.parameters.push_back(typed("wavelength_0", wavelength, "m", "the centre wavelength"));
    p.parameters.push_back(typed("refractive_index", n, "",
                                 "the pyramid's index at wavelength_0, given as a function of the wavelength in "
                                 "metres (" + glass + "); the separation scales with (n(λ) − 1)/(n(λ₀) − 1)"));
    // λ/D in radians is the wavelength over the diameter: 3 λ/D at 0.842 µm on 8 m is 3.1575e-07
    // rad.
    p.parameters.push_back(typed("modulation", (in.modulation_lambda_over_d * wavelength) / diameter, "rad",
                                 "the modulation radius on the sky, " + text::general(in.modulation_lambda_over_d) +
                                     " λ/D at wavelength_0"));
    p.parameters.push_back(typed("num_steps", in.modulation_points, "", "points on the modulation circle, its first at +x"));
    if (places(p)) {
        // The half side is the unrounded mean, so these shifts hold just the pupils' departure
        // from a square. They must be placed before the note, whose largest_shift reads them.
        place_pupils(p, in, sq, sq.half_side_px);
        p.notes.push_back("HCIPy takes no per-pupil shift: its square leaves each pupil as far from where the bench "
                          "traced it as the shifts say, up to " + px(largest_shift(p)) + ".");
    }
}

// The pupil and the gap are taken in whole pixels, and what the rounding moves is made up in the
// per-pupil shifts.
void oopao(SimulatorParameters& p, const SimulatorInput& in, const Square& sq) {
    const double d = sq.diameter_px;
    const long long n = rounded(d);
    p.parameters.push_back(typed_whole("nSubap", n, d, "px", "the pupil's diameter on the detector"));
    if (places(p)) {
        const double traced_gap = 2.0 * sq.half_side_px - static_cast<double>(n);
        // Its camera, 2 nSubap + n_pix_separation + 2 n_pix_edge, is the detector's when the gap
        // has the detector's parity: the nearest such gap, the rest of it in the shifts.
        const long long camera = std::min(in.detector_width_px, in.detector_height_px);
        const long long parity = camera % 2;
        // Rounds to the nearest number of the camera's parity: a traced gap of 13.6 px gives 2 * 7
        // = 14 on a 128 px camera and 2 * 6 + 1 = 13 on one of 129. Plain rounding could leave an
        // odd margin, which two equal edges cannot share.
        const long long gap = 2 * rounded(0.5 * (traced_gap - static_cast<double>(parity))) + parity;
        // Even by the choice of gap, so halving it is exact: 128 - 2 * 47 - 14 = 20, an edge of 10
        // px. It is negative when the pupils do not fit, and then a note takes the parameter's
        // place.
        const long long margins = camera - 2 * n - gap;
        p.parameters.push_back(typed_whole("n_pix_separation", gap, traced_gap, "px",
                                           "the gap between neighbouring pupils' edges, of the detector's parity: "
                                           "their centres (nSubap + n_pix_separation)/2 from the detector's axes"));
        if (margins >= 0) {
            p.parameters.push_back(typed_whole("n_pix_edge", margins / 2, 0.5 * static_cast<double>(margins), "px",
                                               "the margin beyond the pupils' outer edges, making its camera, 2·nSubap "
                                               "+ n_pix_separation + 2·n_pix_edge, the detector's " +
                                                   text::whole(camera) + " px"));
        } else {
            p.notes.push_back("OOPAO's pupils, 2·nSubap + n_pix_separation = " + text::whole(2 * n + gap) +
                              " px across, do not fit the detector's " + text::whole(camera) + " px.");
        }
        if (gap < 0) {
            p.notes.push_back("The pupils overlap: OOPAO's n_pix_separation, the gap between their edges, comes out "
                              "negative (" + text::whole(gap) + " px).");
        }
        if (in.detector_width_px != in.detector_height_px) {
            p.notes.push_back("OOPAO's camera is square: it is made the detector's smaller side.");
        }
    }
    p.parameters.push_back(typed("modulation", in.modulation_lambda_over_d, "λ/D",
                                 "the modulation radius, λ/D at the source's wavelength (" +
                                     text::shortest(in.wavelength_um) +
                                     " µm here); OOPAO scales it by N/(N − 1) of its zero-padding (3 reads back as 3.03)"));
    p.parameters.push_back(typed("nTheta_user_defined", in.modulation_points, "",
                                 "points on the modulation circle, its first at +x"));
    // Made from the rounded n, so twice the rounding is left off: d = 47.3 gives 94 and leaves
    // 0.60.
    p.parameters.push_back(typed_whole("resolution", 2 * n, 2.0 * d, "px",
                                       "the Telescope's pupil sampling: twice nSubap, an even multiple of it"));
    p.parameters.push_back(typed("diameter", in.telescope_diameter_m, "m", "the Telescope's diameter"));
    if (places(p)) {
        // Both parameters are read back by name, so they must be pushed before this and keep the
        // names used above. With 47 and 14 the ideal centres stand 30.5 px from the axes.
        place_pupils(p, in, sq, 0.5 * (parameter_value(p, "nSubap") + parameter_value(p, "n_pix_separation")));
    }
}

// Works as oopao does, but with the distance between centres in place of the gap between edges.
// With no shifts to take up the rounding, the closing note can only report what is left.
void specula(SimulatorParameters& p, const SimulatorInput& in, const Square& sq) {
    const double d = sq.diameter_px;
    const long long diam = rounded(d);
    const long long resolution = std::min(in.detector_width_px, in.detector_height_px);
    p.parameters.push_back(typed_whole("pup_diam", diam, d, "px", "the pupil's diameter on the detector"));
    if (places(p)) {
        const double neighbours = 2.0 * sq.half_side_px;
        const long long dist = rounded(neighbours);
        p.parameters.push_back(typed_whole("pup_dist", dist, neighbours, "px",
                                           "the distance between neighbouring pupils' centres"));
        p.parameters.push_back(typed_whole("output_resolution", resolution, static_cast<double>(resolution), "px",
                                           "the detector's pixels across"));
        constexpr long long default_margin = 2;
        // From a gap of 4 px between the edges upwards, the default margin of 2 on each side fits
        // and no pup_margin is given.
        if (dist - diam < 2 * default_margin) {
            const long long margin = (dist - diam) / 2;
            if (margin >= 0) {
                p.parameters.push_back(typed_whole("pup_margin", margin, margin, "px",
                                                   "the margin about each pupil, narrowed from 2 for the gap between "
                                                   "neighbouring pupils (pup_dist ≥ pup_diam + 2·pup_margin)"));
            } else {
                p.notes.push_back("The pupils overlap: SPECULA wants pup_dist at least pup_diam + 2·pup_margin.");
            }
        }
        // For pup_dist 61 and pup_diam 47 this asks for 61 + 47 + 4 = 112 px. A smaller detector
        // gets the note, and the parameters stay as they are.
        if (resolution < dist + diam + 2 * default_margin) {
            p.notes.push_back("SPECULA wants output_resolution at least pup_dist + pup_diam + 4 = " +
                              text::whole(dist + diam + 2 * default_margin) + " px.");
        }
        if (resolution % 2 != 0) {
            p.notes.push_back("An odd output_resolution moves all four of SPECULA's pupils half a pixel off the "
                              "detector's centre, which the shifts do not include.");
        }
        if (in.detector_width_px != in.detector_height_px) {
            p.notes.push_back("SPECULA's detector is square: output_resolution is the detector's smaller side.");
        }
    }
    p.parameters.push_back(typed("mod_amp", in.modulation_lambda_over_d, "λ/D",
                                 "the modulation radius, λ/D at wavelengthInNm (scaled by its zero-padding as "
                                 "OOPAO's is)"));
    p.parameters.push_back(typed("mod_step", in.modulation_points, "", "points on the modulation circle, its first at −y"));
    p.parameters.push_back(typed("wavelengthInNm", decimal_shift(in.wavelength_um, 3), "nm", "the centre wavelength"));
    if (places(p)) {
        // Half the rounded distance, so that the shifts and the note include the rounding: 60.8 px
        // given as 61 sets the ideal centres 30.5 px from the axes.
        place_pupils(p, in, sq, 0.5 * parameter_value(p, "pup_dist"));
        p.notes.push_back("SPECULA takes no per-pupil shift (pup_shifts and pyr_tlt_coeff do not move its pupils): "
                          "its square leaves each pupil as far from where the bench traced it as the shifts say, up "
                          "to " + px(largest_shift(p)) + ".");
    }
}

// Besides the values to enter, this works out the size of the image COMPASS makes and where the
// detector's pixels lie in it.
void compass(SimulatorParameters& p, const SimulatorInput& in, const Square& sq) {
    const double d = sq.diameter_px;
    const long long nxsub = rounded(d);
    p.parameters.push_back(typed_whole("nxsub", nxsub, d, "px",
                                       "the pupil's diameter on the detector (it draws the pupil nxsub + 1/nrebin "
                                       "across: half a pixel more at its default sampling)"));
    // Doubling an integer reaches the power of two without rounding a logarithm: nxsub 47 asks for
    // at least 141 and gives 256.
    long long image = 1;
    while (image < 3 * nxsub) {
        image *= 2;
    }
    if (places(p)) {
        // Half the distance is rounded, not the distance itself, so the centres end up an even
        // number of pixels apart: 30.4 gives 30, and 60 between centres.
        const long long sep = rounded(sq.half_side_px);
        p.parameters.push_back(typed_whole("pyr_pup_sep", sep, sq.half_side_px, "px",
                                           "each pupil's centre from the image's centre along x and along y: half "
                                           "the distance between neighbouring centres"));
        // The image grows with nxsub alone, so pupils set far apart can outgrow it. Here 2 * 30 +
        // 47 = 107 px fits 256.
        if (2 * sep + nxsub > image) {
            p.notes.push_back("COMPASS's pupils, 2·pyr_pup_sep + nxsub = " + text::whole(2 * sep + nxsub) +
                              " px across, do not fit its image of " + text::whole(image) + " px.");
        }
    }
    p.parameters.push_back(typed("pyr_ampl", in.modulation_lambda_over_d, "λ/D", "the modulation radius, λ/D at Lambda"));
    p.parameters.push_back(typed("pyr_npts", in.modulation_points, "", "points on the modulation circle, its first at +y"));
    p.parameters.push_back(typed("Lambda", in.wavelength_um, "µm", "the centre wavelength"));
    p.parameters.push_back(made_whole("image", image, "px",
                                      "its image's pixels across, fixed by its code: 2^ceil(log2(3·nxsub))"));
    const long long width = in.detector_width_px;
    const long long height = in.detector_height_px;
    // A crop is given only when the image covers the detector both ways; otherwise its first
    // column or row would be negative. For 128 columns in 256 it runs from (256 - 128) / 2 = 64 to
    // 191.
    if (image >= width && image >= height) {
        p.parameters.push_back(made_whole("first column", (image - width) / 2, "",
                                          "the detector in its image: the " + text::whole(width) +
                                              " columns from this one (from 0)"));
        p.parameters.push_back(made_whole("first row", (image - height) / 2, "",
                                          "the detector in its image: the " + text::whole(height) +
                                              " rows from this one (from 0)"));
        // With 129 columns in 256, 127 are left over: the division puts 63 before the crop and 64
        // after it.
        if ((image - width) % 2 != 0 || (image - height) % 2 != 0) {
            p.notes.push_back("The detector's pixels cannot stand centred in COMPASS's image of " +
                              text::whole(image) + " px: an odd number of pixels is left beside them, and the crop "
                              "stands half a pixel off the centre, which the shifts do not include.");
        }
    } else {
        p.notes.push_back("COMPASS's image, " + text::whole(image) + " px across, is smaller than the detector's " +
                          text::whole(width) + " × " + text::whole(height) + " px.");
    }
    if (places(p)) {
        // The ideal centres come from the rounded pyr_pup_sep, read back by name, so it has to be
        // pushed first.
        place_pupils(p, in, sq, parameter_value(p, "pyr_pup_sep"));
    }
}

}  // namespace

// Without a glass the medium has one index, kept as fixed with the flag false. With a glass the
// Sellmeier coefficients are kept, and hcipy_refractive_index does not read fixed.
PyramidIndex pyramid_index(const Medium& medium) {
    if (medium.glass == nullptr) {
        return {false, {}, {}, medium.fixed_index};
    }
    return {true, medium.glass->b, medium.glass->c, 0.0};
}

// Takes metres and hands sellmeier_index micrometres: 8.42e-07 m becomes 0.842. Without a fit the
// wavelength plays no part.
double hcipy_refractive_index(const PyramidIndex& index, double wavelength_m) {
    if (!index.sellmeier) {
        return index.fixed;
    }
    const Glass fit{"", index.b, index.c, 0.0, 0.0, 0.0};
    return sellmeier_index(fit, wavelength_m * 1e6);
}

// A facet whose image is missing leaves its slot empty, which input_problem reports as a facet
// without a pupil. Slot 0 holds facet 1.
std::array<std::optional<TracedPupil>, 4> traced_pupils(const PupilReport& report, std::size_t wavelength) {
    std::array<std::optional<TracedPupil>, 4> pupils;
    for (int facet = 1; facet <= 4; ++facet) {
        const PupilImage& image = report.pupil(wavelength, facet);
        if (image.missing == MissingReason::none) {
            pupils[facet - 1] = TracedPupil{image.centre_px, image.diameter_px};
        }
    }
    return pupils;
}

// The comparisons are exact: 45, 135 and -45 are square, 0 and 90 are axes, and 45.001 is other. A
// negative multiple gives -0.0, which equals 0.0. The first test is negated so that NaN ends in
// other.
PupilLayout layout_of_turn(double turn_deg) {
    if (!(std::fabs(turn_deg) <= largest_turn_deg)) {
        return PupilLayout::other;
    }
    if (std::fmod(turn_deg - 45.0, 90.0) == 0.0) {
        return PupilLayout::square;
    }
    return std::fmod(turn_deg, 90.0) == 0.0 ? PupilLayout::axes : PupilLayout::other;
}

// Either problem is set and no parameters, pupils or signals are given, or problem is "" and the
// simulator's function has filled them in.
SimulatorParameters simulator_parameters(Simulator simulator, const SimulatorInput& in) {
    SimulatorParameters p{simulator, "", layout_of_turn(in.pyramid_turn_deg), {}, {}, false, {}, {}, ""};
    p.problem = input_problem(in);
    const bool needs_telescope = simulator == Simulator::hcipy || simulator == Simulator::oopao;
    // Further checks run only while no problem is found, so the first one is the one told. SPECULA
    // and COMPASS are not given the telescope's diameter, so a bad one does not stop them.
    if (p.problem.empty() && needs_telescope &&
        (!(in.telescope_diameter_m > 0.0) || !std::isfinite(in.telescope_diameter_m))) {
        p.problem = "the telescope's diameter must be a positive number of metres, not " +
                    text::general(in.telescope_diameter_m);
    }
    if (p.problem.empty() && simulator == Simulator::hcipy) {
        const double n = hcipy_refractive_index(in.index, decimal_shift(in.wavelength_um, -6));
        if (!(n > 0.0) || !std::isfinite(n)) {
            p.problem = "the pyramid's index at the centre wavelength must be a positive number, not " +
                        text::general(n);
        }
    }
    Square sq{};
    if (p.problem.empty()) {
        // The mean diameter is wanted in every layout, as the pupil's size is given even where its
        // place is not.
        sq.diameter_px = 0.0;
        for (const std::optional<TracedPupil>& pupil : in.pupils) {
            sq.diameter_px += 0.25 * pupil->diameter_px;
        }
        if (places(p)) {
            p.problem = square_of(in, sq);
        }
    }
    if (!p.problem.empty()) {
        p.snippet = simulator_snippet(p, in);
        return p;
    }
    switch (simulator) {
    case Simulator::hcipy: hcipy(p, in, sq); break;
    case Simulator::oopao: oopao(p, in, sq); break;
    case Simulator::specula: specula(p, in, sq); break;
    case Simulator::compass: compass(p, in, sq); break;
    }
    if (places(p)) {
        add_signals(p, sq);
    } else {
        p.notes.push_back(no_square_note(p, in));
    }
    // Comes last because the snippet is made from p, which must hold its parameters, signals and
    // notes by then.
    p.snippet = simulator_snippet(p, in);
    return p;
}

// Each simulator is worked out on its own, so one can carry a problem while another is filled: a
// telescope diameter of 0 stops HCIPy and OOPAO but not SPECULA or COMPASS.
std::array<SimulatorParameters, 4> all_simulator_parameters(const SimulatorInput& input) {
    return {simulator_parameters(Simulator::hcipy, input), simulator_parameters(Simulator::oopao, input),
            simulator_parameters(Simulator::specula, input), simulator_parameters(Simulator::compass, input)};
}

std::vector<SimulatorTableRow> simulator_table_rows(const SimulatorParameters& p) {
    std::vector<SimulatorTableRow> rows;
    for (const SimulatorParameter& q : p.parameters) {
        std::string left_off;
        // Blank for unrounded values and for whole ones that lost nothing; otherwise two decimals
        // with the unit, such as 0.30 px.
        if (q.whole && q.left_off != 0.0) {
            left_off = text::fixed(q.left_off, 2) + (q.unit.empty() ? "" : " " + q.unit);
        }
        rows.push_back({q.name, text::shortest(q.value), q.unit, left_off, q.meaning});
    }
    return rows;
}

std::vector<SimulatorShiftRow> simulator_shift_rows(const SimulatorParameters& p) {
    std::vector<SimulatorShiftRow> rows;
    for (const SimulatorPupil& u : p.pupils) {
        const auto pair = [](Point2 v) { return "(" + text::fixed(v.x, 2) + ", " + text::fixed(v.y, 2) + ")"; };
        // The last cell is blank without an entry, where entry_value still holds NAN. With no
        // pupils placed there are no rows.
        rows.push_back({text::whole(u.facet), u.pupil, pair(u.shift_px), u.entry,
                        u.entry.empty() ? "" : pair(u.entry_value)});
    }
    return rows;
}

}  // namespace tolix::pupils
