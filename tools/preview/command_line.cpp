#include "tools/preview/command_line.h"

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

namespace tolix::preview {

namespace {

constexpr int usage_error = 2;

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, char** argv, const SurfaceAngles& surface_defaults) {
    PreviewOptions o = default_options(surface_defaults);

    CLI::App app{"Shows what the tolix pyramid surface does to a collimated beam: it plays the host,\n"
                 "traces the beam through UserDefinedSurface3, prints a table per facet and writes\n"
                 "an SVG picture (facet map, sag map, spot diagram on a screen).",
                 "tolix-preview"};
    app.option_defaults()->always_capture_default();
    app.get_formatter()->column_width(36);

    const char* const surface_group = "Surface (angles in degrees; defaults are the module's own)";
    struct AngleOption {
        const char* name;
        double* value;
        const char* help;
    };
    const AngleOption angle_options[12] = {
        {"--angle-b1", &o.angles.base_angle[0], "base angle of facet 1 (\"Angle B1\", param 0)"},
        {"--angle-b2", &o.angles.base_angle[1], "base angle of facet 2 (\"Angle B2\", param 1)"},
        {"--angle-b3", &o.angles.base_angle[2], "base angle of facet 3 (\"Angle B3\", param 2)"},
        {"--angle-b4", &o.angles.base_angle[3], "base angle of facet 4 (\"Angle B4\", param 3)"},
        {"--angle-db1", &o.angles.base_offset[0], "base-angle offset of facet 1 (\"Angle dB1\", extra 1)"},
        {"--angle-db2", &o.angles.base_offset[1], "base-angle offset of facet 2 (\"Angle dB2\", extra 2)"},
        {"--angle-db3", &o.angles.base_offset[2], "base-angle offset of facet 3 (\"Angle dB3\", extra 3)"},
        {"--angle-db4", &o.angles.base_offset[3], "base-angle offset of facet 4 (\"Angle dB4\", extra 4)"},
        {"--angle-dt1", &o.angles.cross_tilt[0], "cross tilt of facet 1 (\"Angle dT1\", extra 5)"},
        {"--angle-dt2", &o.angles.cross_tilt[1], "cross tilt of facet 2 (\"Angle dT2\", extra 6)"},
        {"--angle-dt3", &o.angles.cross_tilt[2], "cross tilt of facet 3 (\"Angle dT3\", extra 7)"},
        {"--angle-dt4", &o.angles.cross_tilt[3], "cross tilt of facet 4 (\"Angle dT4\", extra 8)"},
    };
    for (const AngleOption& a : angle_options) {
        app.add_option(a.name, *a.value, a.help)->group(surface_group);
    }
    app.add_option("--index-before", o.index_before, "refractive index before the surface")->group(surface_group);
    CLI::Option* index_after =
        app.add_option("--index-after", o.index_after, "refractive index after the surface; a negative value mirrors")
            ->group(surface_group);
    app.add_flag("--mirror", o.mirror, "make the surface a mirror: index after = -(index before)")
        ->group(surface_group)
        ->excludes(index_after);

    const char* const beam_group = "Beam (starts in the plane z = 0 through the apex)";
    std::string shape = "square";
    app.add_option("--beam", shape, "shape of the beam")
        ->check(CLI::IsMember({"square", "round"}))
        ->group(beam_group);
    app.add_option("--beam-width", o.beam.width, "side of the square, or diameter of the round beam")->group(beam_group);
    app.add_option("--rays", o.beam.rays_across, "rays across the beam, edges included (a grid of N x N)")
        ->check(CLI::Range(1, max_rays_across))
        ->group(beam_group);
    app.add_option("--tilt-x", o.beam.tilt_x, "beam direction leans towards +x by this angle (degrees)")->group(beam_group);
    app.add_option("--tilt-y", o.beam.tilt_y, "beam direction leans towards +y by this angle (degrees)")->group(beam_group);

    const char* const output_group = "Screen and output";
    app.add_option("--screen", o.screen_distance,
                   "distance of the screen plane from the apex (at z = +distance, or -distance for a mirror)")
        ->group(output_group);
    app.add_option("-o,--output", o.output, "the SVG picture to write")->group(output_group);
    app.add_option("--csv", o.csv, "also write every traced ray to this CSV file")
        ->default_str("")
        ->group(output_group);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "tolix-preview: %s (see --help)\n", one_line(e.what()).c_str());
        return {std::nullopt, usage_error};
    }
    o.beam.shape = shape == "round" ? BeamShape::round : BeamShape::square;
    if (const std::string problem = check_options(o); !problem.empty()) {
        std::fprintf(stderr, "tolix-preview: %s\n", one_line(problem).c_str());
        return {std::nullopt, usage_error};
    }
    return {settled(o), 0};
}

}  // namespace tolix::preview
