// tolix-preview: a small host for the tolix surface module. It fills the two records as
// a ray tracer would, asks the module for its defaults, description and parameter names,
// traces a collimated beam through it with the Trace request, follows every ray that
// leaves the surface to a screen, prints a table per facet and writes an SVG picture.
//
// It calls the module only through UserDefinedSurface3, so it doubles as an example of
// how a host talks to it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/preview/beam_trace.h"
#include "tools/preview/host_session.h"
#include "tools/preview/preview_options.h"
#include "tools/preview/ray_csv.h"
#include "tools/preview/sag_map.h"
#include "tools/preview/summary_table.h"
#include "tools/preview/svg_picture.h"

namespace {

using namespace tolix::preview;

constexpr int sag_cells = 120;

SurfaceAngles angles_in_tables(const HostSession& host) {
    SurfaceAngles a{};
    for (std::size_t k = 0; k < 4; ++k) {
        a.base_angle[k] = host.param(k);
        a.base_offset[k] = host.extra(1 + k);
        a.cross_tilt[k] = host.extra(5 + k);
    }
    return a;
}

void put_angles_in_tables(HostSession& host, const SurfaceAngles& a) {
    for (std::size_t k = 0; k < 4; ++k) {
        host.set_param(k, a.base_angle[k]);
        host.set_extra(1 + k, a.base_offset[k]);
        host.set_extra(5 + k, a.cross_tilt[k]);
    }
}

// An output opened before the work starts; removed again unless it was written whole.
struct OutputFile {
    std::string path;
    std::FILE* file;

    explicit OutputFile(const std::string& p) : path(p), file(std::fopen(p.c_str(), "wb")) {
        if (file == nullptr) {
            throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
        }
    }
    ~OutputFile() {
        if (file != nullptr) {
            std::fclose(file);
            std::remove(path.c_str());
        }
    }
    void write_and_close(const std::string& text) {
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        std::FILE* f = file;
        file = nullptr;
        if (std::fclose(f) != 0 || !written) {
            const std::string reason = std::strerror(errno);
            std::remove(path.c_str());
            throw std::runtime_error("cannot write '" + path + "': " + reason);
        }
    }
};

int run(int argc, char** argv) {
    HostSession host;
    host.reset_to_defaults();
    const ParsedCommandLine command_line = parse_command_line(argc, argv, angles_in_tables(host));
    if (!command_line.options) {
        return command_line.exit_code;
    }
    const PreviewOptions& options = *command_line.options;

    // Open the outputs first: a bad path stops the program before any work.
    OutputFile picture(options.output);
    std::unique_ptr<RayCsv> csv;
    if (!options.csv.empty()) {
        csv = std::make_unique<RayCsv>(options.csv);
    }

    put_angles_in_tables(host, options.angles);
    host.set_indices(options.index_before, options.index_after);

    SurfaceAnswers answers;
    answers.description = host.describe(0);
    for (int k = 0; k < 4; ++k) {
        answers.parameter_names.push_back(host.parameter_name(k));
    }
    for (int k = 1; k <= 8; ++k) {
        answers.extra_names.push_back(host.extra_name(k));
    }
    answers.index_answer = host.index_answer();
    print_surface(stdout, answers, options);

    const TraceSetup setup{options.beam, options.screen_distance, options.index_after < 0.0,
                           facet_geometry(options.angles)};
    const BeamRun beam_run = trace_beam(host, setup, csv.get());
    if (csv) {
        csv->close();
    }
    const SagMap sag = sample_sag(host, options.beam, sag_cells);

    print_summary(stdout, beam_run, setup);
    picture.write_and_close(svg_picture({options, setup, beam_run, sag, answers.description}));
    std::printf("picture: %s\n", options.output.c_str());
    if (!options.csv.empty()) {
        std::printf("rays: %s\n", options.csv.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tolix-preview: %s\n", e.what());
        return 1;
    }
}
