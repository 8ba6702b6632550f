/*
 * Turns a finished pupil run into text: fact lines, tables of ready-made cells, and warnings.
 * pupil_tables drives it, calling one builder per table in the order the reader sees them and
 * leaving out those whose part of the answer is missing. The builders pass their numbers through a
 * few small formatters, so a quantity keeps its decimals from table to table. Warnings go through
 * warning_lines, which merges those that say the same of several pupils or wavelengths.
 * print_pupil_tables works from the finished strings alone and decides just widths and alignment.
 */
#include "tools/pupil_view/pupil_tables.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/number_text.h"

namespace tolix::pupil_view {

namespace {

using namespace tolix::pupils;

// The kinds of number the tables hold, each one way; "-" for one that does not exist.
std::string px(double v) { return std::isfinite(v) ? number_text::fixed(v, 2) : "-"; }
std::string mm(double v) { return std::isfinite(v) ? number_text::fixed(v, 4) : "-"; }
std::string um(double v) { return std::isfinite(v) ? number_text::fixed(v, 3) : "-"; }
std::string degrees(double v) { return std::isfinite(v) ? number_text::fixed(v, 4) + "\u00b0" : "-"; }
std::string signal(double v) { return std::isfinite(v) ? number_text::fixed(v, 4) : "-"; }
// Has no finite check, unlike the formatters above it, so a value that may not exist belongs in
// one of those, where it becomes "-".
std::string plain(double v) { return number_text::general(v); }

std::string list_of(const std::array<double, 4>& v) {
    return plain(v[0]) + ", " + plain(v[1]) + ", " + plain(v[2]) + ", " + plain(v[3]);
}

std::string angles_line(const SurfaceAngles& a) {
    return "B1..B4 = " + list_of(a.base_angle) + " \u00b7 dB1..dB4 = " + list_of(a.base_offset) +
           " \u00b7 dT1..dT4 = " + list_of(a.cross_tilt);
}

// Walks the surfaces in stack order and names the medium on each side of every one. The medium in
// front comes from medium_before, since a surface carries just the medium after it; a mirror has
// "mirror" written in that place.
std::string stack_line(const BenchModel& m) {
    std::string line;
    for (std::size_t i = 0; i < m.stack.size(); ++i) {
        const Surface& s = m.stack[i];
        const std::string before = medium_name(medium_before(m.stack, i));
        // The std::string around the kind is needed: the pieces beside it are plain character
        // pointers, and two pointers cannot be added.
        line += (i == 0 ? "" : ", ") + std::string(s.kind == SurfaceKind::pyramid ? "pyramid" : "flat") + " at z = " +
                plain(s.z) + " (" + before + " \u2192 " + (s.mirror ? "mirror" : medium_name(s.after)) + ")";
    }
    return line;
}

std::vector<std::string> facts_of(const PupilRun& run) {
    const BenchAnswer& a = run.answer;
    const BenchModel& m = a.model;
    const BenchLayout& l = a.pupils.layout;
    const PupilOptions& o = run.options.bench;
    const std::vector<double>& w = a.pupils.wavelengths_um;
    std::vector<std::string> facts;
    facts.push_back("module: " + run.description);
    facts.push_back(std::string("stack: ") + preset_name(o.preset) + (o.mirror ? " mirror" : "") + ": " + stack_line(m));
    // The largest ray count of the pupils stands for "a pupil", so one that has fewer does not
    // lower the figure. With no pupils it is 0, and front() is not called on the empty list.
    std::int64_t rays = a.pupils.pupils.empty() ? 0 : a.pupils.pupils.front().rays;
    for (const PupilImage& p : a.pupils.pupils) {
        rays = std::max(rays, p.rays);
    }
    // Steps are one fewer than wavelengths: 0.600, 0.675 and 0.750 read "0.600 to 0.750 µm in 2
    // steps (centre 0.675 µm)". At least one wavelength is required, because front() and back()
    // are read.
    const std::string band = w.size() == 1 ? um(w.front()) + " \u00b5m"
                                           : um(w.front()) + " to " + um(w.back()) + " \u00b5m in " +
                                                 number_text::count(static_cast<std::int64_t>(w.size()) - 1, "step") +
                                                 " (centre " + um(m.light.centre_um) + ")";
    // The beam as the telescope gives it, in air; where the surfaces in front of the pyramid
    // move its focus, where it is aimed.
    const std::string pupil = l.telecentric ? "telecentric (the pupil at infinity, sampled by angles)"
                                            : "pupil " + plain(m.light.pupil_diameter) + " mm at z = " + plain(l.pupil_z);
    // With the pyramid as the first surface nothing in front of it can move the focus, so the aim
    // is left out. The same test decides in pupil_tables whether the focus table appears.
    const std::string aim = l.first_pyramid == 0 ? ""
                                                 : " in air, aimed at z = " + mm(l.aim_z) +
                                                       " (its focus without the glass, which the glass brings onto the apex at " +
                                                       um(m.light.centre_um) + " \u00b5m)";
    facts.push_back("light: F/" + plain(m.light.f_number) + aim + ", " + pupil + ", " +
                    std::to_string(m.light.pupil_rays) + " rays across (" + number_text::count(rays, "ray") +
                    " a pupil), " + band);
    facts.push_back("camera: lens f = " + plain(m.camera.focal_length) + " mm at z = " + plain(l.lens_z) +
                    ", detector " + mm(l.detector_distance) + " mm behind it" +
                    (l.paraxial_detector ? " (the pupil's image)" : "") + ", " + std::to_string(m.detector.pixels_x) +
                    " \u00d7 " + std::to_string(m.detector.pixels_y) + " pixels of " + plain(m.detector.pixel) + " mm");
    // Counts the pyramid surfaces met so far. It picks the label of each line of angles, and after
    // the loop a count above 1 tells the layout line that both faces turn together.
    std::size_t face = 0;
    for (const Surface& s : m.stack) {
        if (s.kind == SurfaceKind::pyramid) {
            // The count is compared before it goes up, so the first pyramid surface gets "pyramid"
            // and a later one "second face".
            facts.push_back((face++ == 0 ? "pyramid, in degrees: " : "second face, in degrees: ") + angles_line(s.angles));
        }
    }
    facts.push_back(std::string("layout: ") + layout_name(m.layout) + ", the pyramid turned " + plain(m.turn_deg) +
                    "\u00b0 about the axis" + (face > 1 ? " (both faces as one)" : "") + "; " +
                    signal_formula(m.layout, 'x', "-", "/sum") + ", " + signal_formula(m.layout, 'y', "-", "/sum"));
    return facts;
}

// The angle in degrees beside its side: "+x +y (45.0°)"; "-" for none.
std::string place(double angle_deg) {
    if (!std::isfinite(angle_deg)) {
        return "-";
    }
    // -180.0 and 180.0 are one side: it is written 180.0.
    const double shown = std::round(angle_deg * 10.0) / 10.0;
    return side_name(angle_deg) + " (" + number_text::fixed(shown <= -180.0 ? shown + 360.0 : shown, 1) + "\u00b0)";
}

// Keeps just the sign of the weight, not its size. A NaN fails both comparisons and so reads "0".
std::string weight(double w) { return w > 0.0 ? "+" : w < 0.0 ? "-" : "0"; }

// One row per facet, joining where the facet lies about the apex to where its pupil lands on the
// detector. The two angles are separate values, as a pupil need not land on its facet's own side.
TextTable places_table(const PupilPlaces& p) {
    TextTable t{"layout",
                std::string("which pupil is which facet (") + layout_name(p.layout) + ", the pyramid turned " +
                    plain(p.turn_deg) + "\u00b0): the facet about the apex, its pupil about the detector's centre, and "
                    "its sign in each signal",
                {"facet", "about the apex", "pupil on the detector", "in Sx", "in Sy"},
                {}};
    for (const PupilPlace& q : p.pupils) {
        t.rows.push_back({std::to_string(q.facet), place(q.facet_angle_deg), place(q.detector_angle_deg),
                          weight(q.sx_weight), weight(q.sy_weight)});
    }
    return t;
}

TextTable pupils_table(const PupilReport& r, const BenchModel& m) {
    // The title has to say whose axes x and y are. Unturned, the pyramid's and the detector's
    // agree; with a turn the coordinates stay the detector's, and the side facet 1 faces is named
    // from the turn angle.
    const std::string frame =
        m.turn_deg == 0.0 ? "x, y as the pyramid's, facet 1 on +x"
                          : "x, y the detector's, the pyramid turned " + plain(m.turn_deg) + "\u00b0: facet 1 towards " +
                                side_name(m.turn_deg);
    TextTable t{"pupils", "pupils on the detector (pixels from its centre; " + frame + ")",
                {"\u03bb \u00b5m", "facet", "centre x", "centre y", "centroid x", "centroid y", "diameter", "missed",
                 "reflected", "off detector"},
                {}};
    // One row per pupil image, in the report's order. A pupil without a centre keeps its row, with
    // "-" for the coordinates, so its counts of lost rays can still be read.
    for (const PupilImage& p : r.pupils) {
        t.rows.push_back({um(p.wavelength_um), std::to_string(p.facet), px(p.centre_px.x), px(p.centre_px.y),
                          px(p.centroid_px.x), px(p.centroid_px.y), px(p.diameter_px), number_text::whole(p.lost.missed),
                          number_text::whole(p.lost.totally_reflected), number_text::whole(p.lost.off_detector)});
    }
    return t;
}

// Where the beam comes to its focus at each wavelength, when a surface in front of the
// pyramid moves it (else it is on the apex at every one).
TextTable focus_table(const PupilReport& r) {
    TextTable t{"focus",
                "the beam's paraxial focus from the apex along the light (mm, in air's lengths: before the apex, in "
                "the glass, it lies n times as far)",
                {"\u03bb \u00b5m", "focus"},
                {}};
    // The focus list runs parallel to the wavelengths and has to be at least as long, since one
    // index reads both.
    for (std::size_t w = 0; w < r.wavelengths_um.size(); ++w) {
        t.rows.push_back({um(r.wavelengths_um[w]), mm(r.focus_from_apex_mm[w])});
    }
    return t;
}

// Each wavelength has six pairs, stored one wavelength after another in the order of the header:
// the two opposite pairs, then the four neighbouring ones. A change in the report's pair order has
// to be made in this header too, as the pairs are taken by position and not by their facet
// numbers.
TextTable separations_table(const PupilReport& r) {
    TextTable t{"separations",
                "separations, centre to centre (pixels), and the narrowest gap between two pupils' edges (negative: "
                "they overlap)",
                {"\u03bb \u00b5m", "1-3", "2-4", "1-2", "2-3", "3-4", "4-1", "narrowest gap"},
                {}};
    for (std::size_t w = 0; w < r.wavelengths_um.size(); ++w) {
        std::vector<std::string> row{um(r.wavelengths_um[w])};
        // NaN means that no gap has been seen yet, and px writes it as "-" if none of the six
        // pairs has one.
        double narrowest = NAN;
        for (std::size_t p = 0; p < 6; ++p) {
            // For the third wavelength (w = 2) and the pair 2-3 (p = 3) the index is 2 * 6 + 3 =
            // 15.
            const PupilPair& pair = r.separations[w * 6 + p];
            row.push_back(px(pair.centre_px));
            if (std::isfinite(pair.gap_px)) {
                // The first finite gap is taken as it is, because std::min with NaN as its first
                // argument would keep the NaN. Gaps of 3.20 and -1.50 give -1.50, the deeper
                // overlap.
                narrowest = std::isnan(narrowest) ? pair.gap_px : std::min(narrowest, pair.gap_px);
            }
        }
        row.push_back(px(narrowest));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Needs at least one wavelength: the title reads both ends of the list, and the index of the last
// would wrap round at size 0. With a single wavelength the two centre columns show the same pupil.
TextTable motion_table(const PupilReport& r) {
    const std::vector<double>& w = r.wavelengths_um;
    TextTable t{"motion",
                "movement across the band (pixels): the largest distance between a pupil's centres at two wavelengths",
                {"facet", "movement", "centre at " + um(w.front()) + " \u00b5m", "centre at " + um(w.back()) + " \u00b5m"},
                {}};
    for (int facet = 1; facet <= 4; ++facet) {
        const PupilImage& first = r.pupil(0, facet);
        const PupilImage& last = r.pupil(w.size() - 1, facet);
        const auto at = [](const PupilImage& p) { return "(" + px(p.centre_px.x) + ", " + px(p.centre_px.y) + ")"; };
        // Facets are numbered from 1 and the movements stored from 0, hence the shift by one. The
        // movement is the largest over all pairs of wavelengths, so it can exceed the distance
        // between the two centres beside it.
        t.rows.push_back({std::to_string(facet), px(r.band_motion_px[static_cast<std::size_t>(facet - 1)]), at(first),
                          at(last)});
    }
    return t;
}

// Up to this many rows of the response curve in the table; every tip in the JSON and the CSV.
constexpr std::size_t response_rows = 9;

// Builds two tables from one response: each facet's share of the modulation circle, and the
// signals against tip. The second is thinned to fit a terminal, and its title says so when tips
// were left out.
std::vector<TextTable> modulation_tables(const ModulationResponse& m, SensorLayout layout) {
    TextTable shares{"shares",
                     "modulation: radius " + plain(m.radius_lambda_over_d) + " \u03bb/D = " + mm(m.radius_mm) +
                         " mm at " + um(m.wavelength_um) + " \u00b5m, " + number_text::count(m.points, "point") +
                         "; each facet's share of the circle, the pupil's flux",
                     {"facet", "share"},
                     {}};
    for (std::size_t k = 0; k < 4; ++k) {
        // The shares are fractions of the circle, so 0.25 becomes 25 per cent.
        shares.rows.push_back({std::to_string(k + 1), number_text::percent(100.0 * m.shares[k])});
    }
    const std::size_t n = m.sweep.size();
    // Rounds (n - 1) / 8 up, so that the thinned rows and the last tip together stay within nine.
    // With 41 tips the stride is (40 + 7) / 8 = 5: rows 0, 5 and so on to 35, then 40, nine in
    // all. Up to nine tips are shown without gaps, and an empty sweep takes that branch before n -
    // 1 could wrap.
    const std::size_t stride = n <= response_rows ? 1 : (n - 1 + response_rows - 2) / (response_rows - 1);
    TextTable response{"response",
                       "response to a tip, " + signal_formula(layout, 'x', "-", "/sum") + ", " +
                           signal_formula(layout, 'y', "-", "/sum") + ": slope at 0 " + signal(m.slope_x) +
                           " (Sx under a tip), " + signal(m.slope_y) + " (Sy under a tilt) per modulation radius" +
                           (stride > 1 ? "; every tip of the " + std::to_string(n) + " in --json and --csv" : ""),
                       {"tip (radii)", "Sx", "Sy"},
                       {}};
    std::vector<std::size_t> shown;
    // Stops short of the last tip, which is added after the loop and would otherwise appear twice
    // whenever the stride lands on it. Written as i + 1 < n because n - 1 wraps for an empty
    // sweep.
    for (std::size_t i = 0; i + 1 < n; i += stride) {
        shown.push_back(i);
    }
    if (n > 0) {
        shown.push_back(n - 1);  // the last tip too, +2
    }
    for (std::size_t i : shown) {
        response.rows.push_back({signal(m.sweep[i].tip), signal(m.sweep[i].sx), signal(m.sweep[i].sy)});
    }
    return {shares, response};
}

// The values carry their units in the cell, since each row is a different quantity and the column
// cannot name one unit for all.
TextTable simulator_table(const SimulatorNumbers& s) {
    return {"simulator",
            "the numbers to enter in a Fourier-optics pyramid simulator, at " + um(s.wavelength_um) + " \u00b5m",
            {"quantity", "value"},
            {{"pupil diameter", px(s.pupil_diameter_px) + " px"},
             {"pupil separation, centre to centre", px(s.separation_px) + " px"},
             {"modulation radius", plain(s.modulation_lambda_over_d) + " \u03bb/D"}}};
}

TextTable focal_length_table(const SolverAnswer& s) {
    // Both optionals are read without a check. pupil_tables tests the focal length before it
    // calls; the pupil size asked for has to be there whenever the solver answers with a focal
    // length.
    const FocalSolution& f = *s.focal_length;
    TextTable t{"solver-focal-length",
                "solver: the lens focal length for pupils " + plain(*s.asked.pupil_px) +
                    " px across at the centre wavelength (the mean of the four), the detector in the pupil's image, "
                    "traced (the thin-lens estimate beside it)",
                {"solution", "focal length", "pupil", "thin lens"},
                {}};
    // Without a solution the traced cells read "none" and "-", but the thin-lens estimate is still
    // given, as it does not depend on the trace having succeeded.
    t.rows.push_back({"lens focal length", f.solved ? mm(f.focal_length_mm) + " mm" : "none",
                      f.solved ? px(f.pupil_px) : "-", mm(f.thin_lens_mm) + " mm"});
    return t;
}

// What a distance asked for is, in the words of the solver's table, and its column.
std::string target_words(const SeparationTarget& t) {
    // Each kind has its own wording because the same number means different things: 40 px can be
    // the distance between opposite centres, between neighbouring centres, or the clear space
    // between two edges. target_column has to follow the same kinds.
    switch (t.kind) {
    case SeparationKind::opposite: return "opposite pupils " + plain(t.px) + " px apart";
    case SeparationKind::neighbour: return "neighbouring pupils' centres " + plain(t.px) + " px apart";
    case SeparationKind::gap: return "a gap of " + plain(t.px) + " px between neighbouring pupils' edges";
    }
    return "";
}

std::string target_column(SeparationKind kind) {
    return kind == SeparationKind::opposite ? "separation" : kind == SeparationKind::neighbour ? "neighbours" : "gap";
}

// Needs both the separation asked for and the base angle to be present; pupil_tables checks the
// latter. The glass pair is optional and adds a second row here, so it is not shown when there is
// no base angle answer.
TextTable solver_table(const SolverAnswer& s) {
    const SeparationTarget& target = *s.asked.separation;
    std::string on;
    // Says which lens the angles were solved on: nothing if no focal length was asked for, the
    // given lens if that solution failed, otherwise the solved one. More than one round means that
    // angles and focal length were solved in turn, and the number of rounds is told.
    if (s.focal_length) {
        on = !s.focal_length->solved ? ", on the given focal length (none solved)"
             : s.rounds > 1          ? ", on the solved focal length (the two solved in turn, " +
                                           number_text::count(s.rounds, "round") + ")"
                                     : ", on the solved focal length";
    }
    TextTable t{"solver",
                "solver: the base angles for " + target_words(target) + " at the centre wavelength" + on +
                    ", traced (the thin-prism estimate beside them)",
                {"solution", "base angle", "second face", target_column(target.kind), "band motion", "thin prism"},
                {}};
    const AngleSolution& a = *s.base_angle;
    // The second face and the band motion are figures of the glass pair, so this row has "-" in
    // both. The last column holds the thin-prism estimate even when the traced solution is "none".
    t.rows.push_back({"equal base angle", a.solved ? degrees(a.base_angle_deg) : "none", "-",
                      a.solved ? px(a.target_px) : "-", "-", degrees(a.thin_prism_deg)});
    if (s.glass_pair) {
        const PairSolution& p = *s.glass_pair;
        t.rows.push_back({"two glasses, least motion", p.solved ? degrees(p.base_angle_deg) : "none",
                          p.solved ? degrees(p.second_base_angle_deg) : "-", p.solved ? px(p.target_px) : "-",
                          p.solved ? px(p.band_motion_px) : "-",
                          degrees(p.thin_prism_deg) + " / " + degrees(p.thin_prism_second_deg)});
    }
    return t;
}

// The solved design's values beside the given ones, in full, as the options take them.
TextTable design_table(const SolverAnswer& s) {
    // The title depends on whether the solution was applied, because that decides which design the
    // other tables describe: the solved one, or still the given one.
    TextTable t{"solved-design",
                s.applied ? "solved design, applied: every answer above is the solved design's"
                          : "solved design: the values to give (or add apply) for the bench to run on it",
                {"option", "given", "solved"},
                {}};
    for (const SolvedValue& v : s.solved) {
        t.rows.push_back({v.option, number_text::shortest(v.given), number_text::shortest(v.value)});
    }
    return t;
}

std::vector<TextTable> tolerance_tables(const ToleranceReport& r) {
    const ToleranceDraws& d = r.asked;
    // The draws finished stand beside the draws asked for, since the statistics rest on the former
    // and a run may end with fewer.
    TextTable pupils{"tolerance",
                     "tolerances: " + std::to_string(r.draws_done) + " of " + std::to_string(d.draws) +
                         " draws, seed " + std::to_string(d.seed) + "; sigma " + plain(d.base_angle_sigma_arcsec) +
                         "\u2033 base angle, " + plain(d.cross_tilt_sigma_arcsec) + "\u2033 cross tilt, " +
                         plain(d.focus_sigma_um) + " \u00b5m focus; misregistration of each pupil's centre (pixels)",
                     {"facet", "rms", "95th percentile", "missing draws"},
                     {}};
    for (const PupilTolerance& p : r.pupils) {
        pupils.rows.push_back({std::to_string(p.facet), px(p.rms_px), px(p.p95_px), std::to_string(p.missing_draws)});
    }
    TextTable spread{"tolerance-separations", "the separations over the draws (pixels)",
                     {"pupils", "nominal", "mean", "sd", "least", "largest"}, {}};
    for (const SeparationSpread& s : r.separations) {
        // The standard deviation gets three decimals where the other pixel values get two, as it
        // can be much smaller than the separations beside it.
        spread.rows.push_back({std::to_string(s.a) + "-" + std::to_string(s.b), px(s.nominal_px), px(s.mean_px),
                               number_text::fixed(s.sd_px, 3), px(s.min_px), px(s.max_px)});
    }
    return {pupils, spread};
}

// Characters, not bytes: the columns line up in a terminal.
std::size_t shown_width(const std::string& s) {
    // In UTF-8 each byte after the first of a character has 10 as its top two bits, and those
    // bytes are skipped. "µm" is three bytes but counts 2. Every code point counts as one column.
    std::size_t n = 0;
    for (const unsigned char c : s) {
        n += (c & 0xc0) != 0x80 ? 1 : 0;
    }
    return n;
}

// A list as a sentence says it: "1, 2 and 3".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item is tested before the last, so a single item gets no "and" in front of it.
        // Two items give "1 and 2", and an empty list gives an empty text.
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// The solved design's pupils against the detector, with the numbers that show why.
std::string design_fit_text(const BenchWarning& w) {
    // Shared by predicate and warning_text, so the design warning reads the same from both.
    return "the solved design's four pupils at " + um(w.wavelength_um) + " \u00b5m, " + px(w.pupil_px) +
           " px across with gaps of " + px(w.gap_px) +
           " px, span " + px(w.span_px.x) + " \u00d7 " + px(w.span_px.y) + " px: more than the detector's " +
           plain(w.detector_px.x) + " \u00d7 " + plain(w.detector_px.y) + " pixels (detector-pixels)";
}

// What a warning says of its pupil or pair, apart from which it is and where.
std::string predicate(const BenchWarning& w) {
    // The text is also the key by which warning_lines groups: pupils share a line when it matches
    // to the letter, numbers included. A pupil with 31 rays off the detector and one with 30 get
    // separate lines. Nothing that names the pupil or the wavelength may be put in here, or no two
    // warnings would merge.
    switch (w.kind) {
        case WarningKind::facet_without_light:
            return w.reason == MissingReason::no_arc ? "no pupil: the module gives the facet no part of the circle about the apex"
                   : w.reason == MissingReason::centre_ray_lost ? "no pupil: the centre ray does not reach the detector"
                                                                 : "no pupil: no ray reaches the detector";
        case WarningKind::pupil_off_detector:
            return number_text::count(w.rays, "ray") + " beside the detector's pixels";
        case WarningKind::pupils_overlap:
            // An overlap is a negative gap, so the sign is turned: a gap of -3.20 reads "overlap
            // by 3.20 px".
            return "overlap by " + px(-w.gap_px) + " px";
        case WarningKind::rays_lost:
            return number_text::count(w.rays, "ray") + " lost (no facet, or totally reflected)";
        case WarningKind::pupil_split:
            return number_text::count(w.rays, "ray") + " cross a later pyramid face on another facet";
        case WarningKind::design_beyond_detector:
            return design_fit_text(w);
    }
    return "";
}

std::string subject(const BenchWarning& w) {
    // The en dash is more than punctuation: warning_lines looks for it to tell a pair of pupils
    // from a single one.
    return w.kind == WarningKind::pupils_overlap ? std::to_string(w.facet) + "\u2013" + std::to_string(w.other_facet)
                                                 : std::to_string(w.facet);
}

}  // namespace

std::vector<std::string> warning_lines(const std::vector<BenchWarning>& warnings) {
    // The pupils that a warning holds for at one wavelength, then the wavelengths at which the
    // same pupils have it: one line for the four pupils of a symmetric pyramid across the band.
    struct AtOne {
        std::string what;
        double wavelength;
        std::vector<std::string> subjects;
    };
    std::vector<AtOne> at_one;
    std::vector<std::string> of_the_design;  // about the four pupils together: a line of its own each
    for (const BenchWarning& w : warnings) {
        // Taken out before the grouping, since this kind concerns all four pupils at once and has
        // no subject to list.
        if (w.kind == WarningKind::design_beyond_detector) {
            of_the_design.push_back(warning_text(w));
            continue;
        }
        const std::string what = predicate(w);
        auto same = std::find_if(at_one.begin(), at_one.end(), [&](const AtOne& a) {
            // A warning without a wavelength carries NaN, which is not equal to itself. Without
            // the second test each of them would start a group of its own.
            return a.what == what && (a.wavelength == w.wavelength_um ||
                                      (std::isnan(a.wavelength) && std::isnan(w.wavelength_um)));
        });
        if (same == at_one.end()) {
            at_one.push_back({what, w.wavelength_um, {subject(w)}});
        } else {
            same->subjects.push_back(subject(w));
        }
    }
    struct Across {
        std::string what;
        std::vector<std::string> subjects;
        std::vector<std::string> wavelengths;
    };
    std::vector<Across> across;
    for (const AtOne& a : at_one) {
        auto same = std::find_if(across.begin(), across.end(),
                                 [&](const Across& b) { return b.what == a.what && b.subjects == a.subjects; });
        // Left empty when there is no wavelength; the group then collects none and its line has no
        // "at" part.
        const std::string at = std::isfinite(a.wavelength) ? um(a.wavelength) : "";
        if (same == across.end()) {
            across.push_back({a.what, a.subjects, {}});
            // The old iterator is no longer valid after push_back, so it is set to the new element
            // before the wavelength is added through it.
            same = across.end() - 1;
        }
        if (!at.empty()) {
            same->wavelengths.push_back(at);
        }
    }
    std::vector<std::string> lines;
    for (const Across& a : across) {
        // Looking at the first subject is enough: a group shares one text, and the overlap text
        // belongs to pairs alone. There is always a first one, as each group starts with a
        // subject.
        const bool pairs = a.subjects.front().find("\u2013") != std::string::npos;
        std::string who = (a.subjects.size() == 1 && !pairs ? "pupil " : "pupils ") + listed(a.subjects);
        // A lone pair is spelled out, "pupils 1 and 2". Several pairs keep their dashes, "pupils
        // 1–2 and 3–4", because more "and"s would hide which pupils belong together.
        if (pairs && a.subjects.size() == 1) {
            who.replace(who.find("\u2013"), std::string("\u2013").size(), " and ");
        }
        const std::string where = a.wavelengths.empty() ? "" : " at " + listed(a.wavelengths) + " \u00b5m";
        // A ray count shared by several pupils could be read as their total, so "each" is added.
        // The spaces around "rays" make it match the plural count and not a part of another word.
        const std::string each = a.subjects.size() > 1 && a.what.find(" rays ") != std::string::npos ? " each" : "";
        std::string what = a.what;
        if (!each.empty()) {
            // The offset 5 is the length of " rays", so the insertion falls before the space that
            // follows: "31 rays beside" becomes "31 rays each beside".
            what.insert(what.find(" rays ") + 5, each);
        }
        lines.push_back(who + where + ": " + what);
    }
    // Warnings about the whole design come after those about single pupils.
    lines.insert(lines.end(), of_the_design.begin(), of_the_design.end());
    return lines;
}

std::string warning_text(const BenchWarning& w) {
    // Some warnings have no wavelength of their own; the text then leaves the place out instead of
    // writing "-".
    const std::string at = std::isfinite(w.wavelength_um) ? " at " + um(w.wavelength_um) + " \u00b5m" : "";
    const std::string facet = std::to_string(w.facet);
    // Says the same as predicate, but as a whole sentence for one warning, with pupil and
    // wavelength in it. A new kind needs its wording in both.
    switch (w.kind) {
        case WarningKind::facet_without_light:
            return "facet " + facet + " has no pupil" + at + ": " +
                   (w.reason == MissingReason::no_arc ? "the module gives it no part of the circle about the apex"
                    : w.reason == MissingReason::centre_ray_lost ? "its centre ray does not reach the detector"
                                                                  : "none of its rays reaches the detector");
        case WarningKind::pupil_off_detector:
            return "pupil " + facet + at + ": " + number_text::count(w.rays, "ray") + " beside the detector's pixels";
        case WarningKind::pupils_overlap:
            return "pupils " + facet + " and " + std::to_string(w.other_facet) + " overlap by " + px(-w.gap_px) +
                   " px" + at;
        case WarningKind::rays_lost:
            return "pupil " + facet + at + ": " + number_text::count(w.rays, "ray") +
                   " lost (no facet, or totally reflected)";
        case WarningKind::pupil_split:
            return "pupil " + facet + at + ": " + number_text::count(w.rays, "ray") +
                   " cross a later pyramid face on another facet and land in another image";
        case WarningKind::design_beyond_detector:
            return design_fit_text(w);
    }
    return "";
}

// The order of the calls is the order on the terminal and on the page. Several builders read
// optional parts of the answer without checking, so the tests here are what they rely on.
PupilTables pupil_tables(const PupilRun& run) {
    const BenchAnswer& a = run.answer;
    PupilTables t;
    t.facts = facts_of(run);
    t.tables.push_back(simulator_table(a.simulator));
    t.tables.push_back(places_table(a.places));
    t.tables.push_back(pupils_table(a.pupils, a.model));
    if (a.pupils.layout.first_pyramid > 0) {
        t.tables.push_back(focus_table(a.pupils));
    }
    t.tables.push_back(separations_table(a.pupils));
    t.tables.push_back(motion_table(a.pupils));
    // The tables are moved out of the returned vector, which lives until the loop ends.
    for (TextTable& m : modulation_tables(a.modulation, a.model.layout)) {
        t.tables.push_back(std::move(m));
    }
    if (a.solver) {
        if (a.solver->focal_length) {
            t.tables.push_back(focal_length_table(*a.solver));
        }
        if (a.solver->base_angle) {
            t.tables.push_back(solver_table(*a.solver));
        }
        if (!a.solver->solved.empty()) {
            t.tables.push_back(design_table(*a.solver));
        }
    }
    if (a.tolerance) {
        for (TextTable& m : tolerance_tables(*a.tolerance)) {
            t.tables.push_back(std::move(m));
        }
    }
    t.warnings = warning_lines(a.pupils.warnings);
    if (a.solver) {
        const SolverAnswer& s = *a.solver;
        // Each entry points to the solver's own text, or to nothing when that quantity was not
        // solved for. The pointers lead into the run and are used before this function returns.
        const std::pair<const char*, const std::string*> problems[] = {
            {"no focal length", s.focal_length ? &s.focal_length->problem : nullptr},
            {"no base angle", s.base_angle ? &s.base_angle->problem : nullptr},
            {"no pair of base angles", s.glass_pair ? &s.glass_pair->problem : nullptr},
        };
        for (const auto& [what, problem] : problems) {
            // A null pointer means not asked, an empty text means solved without a problem; both
            // add no warning.
            if (problem != nullptr && !problem->empty()) {
                t.warnings.push_back(std::string(what) + ": " + *problem);
            }
        }
    }
    return t;
}

void print_pupil_tables(std::FILE* out, const PupilTables& t) {
    for (const std::string& fact : t.facts) {
        std::fprintf(out, "%s\n", fact.c_str());
    }
    for (const TextTable& table : t.tables) {
        std::fprintf(out, "\n%s:\n", table.title.c_str());
        // The header sets the number of columns. Cells beyond it are neither measured nor printed,
        // and a shorter row just ends early.
        std::vector<std::size_t> widths(table.header.size(), 0);
        const auto measure = [&widths](const std::vector<std::string>& row) {
            for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
                widths[i] = std::max(widths[i], shown_width(row[i]));
            }
        };
        measure(table.header);
        for (const auto& row : table.rows) {
            measure(row);
        }
        // Numbers to the right; a column of words (a name, a pair of pupils) to the left.
        std::vector<bool> words(widths.size(), false);
        for (const auto& row : table.rows) {
            for (std::size_t i = 0; i < row.size() && i < words.size(); ++i) {
                // An ASCII letter at the start of one cell makes the whole column words, so a
                // single "none" moves a column of angles to the left. The header is not asked, as
                // it would make nearly every column words. An empty cell counts as a number.
                const char c = row[i].empty() ? '0' : row[i][0];
                words[i] = words[i] || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }
        }
        const auto print_row = [&](const std::vector<std::string>& row) {
            std::string line = " ";
            for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
                // Cannot go below zero: the width is the largest over the header and these same
                // rows, measured by the same function.
                const std::string pad(widths[i] - shown_width(row[i]), ' ');
                line += "  " + (words[i] ? row[i] + pad : pad + row[i]);
            }
            // A left-aligned last column would otherwise leave its padding as blanks at the end of
            // the line.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            std::fprintf(out, "%s\n", line.c_str());
        };
        print_row(table.header);
        for (const auto& row : table.rows) {
            print_row(row);
        }
    }
    if (!t.warnings.empty()) {
        std::fprintf(out, "\nwarnings:\n");
        for (const std::string& w : t.warnings) {
            std::fprintf(out, "  %s\n", w.c_str());
        }
    }
}

}  // namespace tolix::pupil_view
