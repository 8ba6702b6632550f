// tolix-preview: a small host for the tolix surface module. It fills the two records as
// a ray tracer would, asks the module for its defaults, description and parameter names,
// traces a collimated beam through it with the Trace request, follows every ray that
// leaves the surface to a screen, prints a table per facet and writes an SVG picture.
// `tolix-preview pupils` is its second view: a pyramid wavefront sensor's four pupils on a
// detector, the pupil bench's answers as a table, JSON, CSV and a picture.
//
// It calls the module only through UserDefinedSurface3, so it doubles as an example of
// how a host talks to it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/preview/command_line.h"
#include "tools/kit/host_session.h"
#include "tools/beam_view/preview_run.h"
#include "tools/kit/progress_bar.h"
#include "tools/pupil_view/pupil_csv.h"
#include "tools/pupil_view/pupil_json.h"
#include "tools/pupil_view/pupil_picture.h"
#include "tools/pupil_view/pupil_tables.h"
#include "tools/beam_view/ray_csv.h"
#include "tools/beam_view/summary_table.h"
#include "tools/beam_view/svg_picture.h"

namespace {

using namespace tolix::kit;
using namespace tolix::beam;
using namespace tolix::beam_view;
using namespace tolix::pupil_view;
using namespace tolix::preview;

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

// The beam view: the beam through the pyramid, its table and its picture.
int run_beam(HostSession& host, const PreviewOptions& defaults, const GivenValues& values) {
    PreviewOptions given = defaults;
    if (const auto problem = apply_given(tolix::beam_view::view_table(), given, values)) {
        report_problem(*problem);
        return usage_error;
    }
    const PreviewOptions options = settled(given);

    // Open the outputs first: a bad path stops the program before any work.
    OutputFile picture(options.output);
    std::unique_ptr<RayCsv> csv;
    if (!options.csv.empty()) {
        csv = std::make_unique<RayCsv>(options.csv);
    }

    ProgressBar bar("tracing", static_cast<std::int64_t>(options.beam.rays_across) * options.beam.rays_across);
    const PreviewRun run = run_preview(
        host, options, csv ? RayObserver([&csv](const TracedRay& ray) { csv->write(ray); }) : RayObserver(),
        [&bar](std::int64_t done, std::int64_t) { bar.update(done); });
    bar.finish();
    if (csv) {
        csv->close();
    }

    print_surface(stdout, run);
    print_summary(stdout, run);
    picture.write_and_close(svg_picture(run));
    std::printf("picture: %s\n", options.output.c_str());
    if (!options.csv.empty()) {
        std::printf("rays: %s\n", options.csv.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The pupil view: the bench's table on standard output (or its JSON or CSV there), the
// picture, and the JSON and CSV files asked for.
int run_pupil_view(HostSession& host, const GivenValues& values) {
    PupilViewOptions options;
    if (const auto problem = apply_given(tolix::pupil_view::view_table(), options, values)) {
        report_problem(*problem);
        return usage_error;
    }
    // Open the outputs first: a bad path stops the program before any work.
    OutputFile picture(options.output);
    std::unique_ptr<OutputFile> json;
    std::unique_ptr<OutputFile> csv;
    if (!options.json.empty() && options.json != standard_output) {
        json = std::make_unique<OutputFile>(options.json);
    }
    if (!options.csv.empty() && options.csv != standard_output) {
        csv = std::make_unique<OutputFile>(options.csv);
    }

    const tolix::pupils::PupilOptions& o = options.bench;
    ProgressBar bar("pupil bench", 4 * static_cast<std::int64_t>(tolix::pupils::bench_wavelengths(o).size()) +
                                       (o.tolerance ? o.draws : 0));
    const PupilRun run = run_pupils(host, options, [&bar](std::int64_t done, std::int64_t) { bar.update(done); });
    bar.finish();

    const std::string json_text = options.json.empty() ? "" : pupil_json(run);
    const std::string csv_text = options.csv.empty() ? "" : pupil_csv(run);
    picture.write_and_close(pupil_picture(run));
    if (json) {
        json->write_and_close(json_text);
    }
    if (csv) {
        csv->write_and_close(csv_text);
    }
    if (options.json == standard_output) {
        std::fputs(json_text.c_str(), stdout);
    } else if (options.csv == standard_output) {
        std::fputs(csv_text.c_str(), stdout);
    } else {
        print_pupil_tables(stdout, pupil_tables(run));
        std::printf("\npicture: %s\n", options.output.c_str());
        if (json) {
            std::printf("json: %s\n", options.json.c_str());
        }
        if (csv) {
            std::printf("csv: %s\n", options.csv.c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run(int argc, char** argv) {
    HostSession host;
    // The module's Defaults answer first, as a host asks it: the angles' defaults.
    const PreviewOptions defaults = default_options(surface_defaults(host));
    // The views, the first one the default; each other one a subcommand named after it.
    const std::vector<ViewDescription> views = {describe_view(tolix::beam_view::view_table(), defaults),
                                                describe_view(tolix::pupil_view::view_table(), PupilViewOptions{})};
    const ParsedCommandLine command_line = parse_command_line(argc, argv, views);
    if (command_line.stop) {
        return *command_line.stop;
    }
    if (command_line.view == tolix::pupil_view::view_table().name) {
        return run_pupil_view(host, command_line.given);
    }
    return run_beam(host, defaults, command_line.given);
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
