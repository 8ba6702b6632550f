/*
 * Runs one beam through the surface and turns the result into what a front end asks for: a
 * picture, a text report, CSV text in pieces, or JSON for the page. The view makes a run object
 * from the options; that object has to trace first, and the outputs built from the result throw if
 * it isn't there yet. Queries about a single ray depend in turn on the facet map layout kept when
 * the page's JSON was written, and answer null before that.
 */
#include "tools/beam_view/beam_view.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/beam_view/facet_map_panel.h"
#include "tools/beam_view/preview_options.h"
#include "tools/beam_view/preview_run.h"
#include "tools/beam_view/ray_csv.h"
#include "tools/beam_view/summary_table.h"
#include "tools/beam_view/svg_picture.h"
#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

constexpr std::size_t csv_piece_bytes = 1 << 16;

// About how long a ray takes, traced and counted (the sag map and the picture included), and
// its line of the CSV besides: measured on one core for beams of a million rays.
constexpr double seconds_per_ray = 0.4e-6;
constexpr double seconds_per_csv_line = 0.6e-6;

// One traced beam and its outputs. run fills run_ and, when asked, answers_; page_json then sets
// map_, so a map_ that is set means run_ is set too.
class BeamRunOfView final : public ViewRun {
public:
    explicit BeamRunOfView(PreviewOptions options) : options_(std::move(options)) {}

    std::vector<OutputFile> output_files() const override {
        const PreviewOptions o = settled(options_);
        std::vector<OutputFile> files{{OutputKind::picture, "output", o.output, "picture"}};
        if (!o.csv.empty()) {
            files.push_back({OutputKind::csv, "csv", o.csv, "rays"});
        }
        return files;
    }
    std::string progress_label() const override { return "tracing"; }
    // The points of the grid, row by row, as the trace counts them.
    RunSize size() const override {
        // Counts every grid point, also those a round beam skips, since the trace's progress runs
        // over all of them. For 201 rays across that is 40401 points, so about 0.016 s without the
        // CSV and 0.040 s with it.
        const std::int64_t points = static_cast<std::int64_t>(options_.beam.rays_across) * options_.beam.rays_across;
        const double each = seconds_per_ray + (options_.csv.empty() ? 0.0 : seconds_per_csv_line);
        return {points, "ray", static_cast<double>(points) * each};
    }

    void run(HostSession& host, const RunRequest& request) override {
        const int n = options_.beam.rays_across;
        // A beam above the limit is still traced, only without its answers; the page learns this
        // from answers_kept.
        keep_ = request.keep_ray_answers && n <= kept_rays_across;
        answers_.assign(keep_ ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0, TraceAnswer{});
        // The CSV's lines gathered into pieces of some 64 kB before they are handed on.
        std::vector<char> piece;
        std::size_t used = 0;
        auto hand_on = [&piece, &used, &request]() {
            request.csv({piece.data(), used});
            used = 0;
        };
        if (request.csv) {
            // Before each line used is below csv_piece_bytes, so the extra csv_line_bytes leave
            // room for one whole line past that mark before the piece goes out.
            piece.resize(csv_piece_bytes + csv_line_bytes);
            used = std::strlen(csv_header);
            std::memcpy(piece.data(), csv_header, used);
        }
        // Stays empty when neither the CSV nor the answers are wanted, so there is nothing to call
        // per ray.
        RayObserver each_ray;
        if (request.csv || keep_) {
            each_ray = [&](const TracedRay& ray) {
                if (keep_) {
                    // ray.answer points at an answer that lives only as long as this call, so it
                    // is copied.
                    answers_[static_cast<std::size_t>(ray.row) * static_cast<std::size_t>(n) +
                             static_cast<std::size_t>(ray.column)] = *ray.answer;
                }
                if (request.csv) {
                    used = static_cast<std::size_t>(csv_line(piece.data() + used, ray) - piece.data());
                    ++csv_rays_;
                    if (used >= csv_piece_bytes) {
                        hand_on();
                    }
                }
            };
        }
        run_ = run_preview(host, options_, each_ray, request.progress);
        if (request.csv) {
            // The last piece is whatever remains: at least the header for a run without rays,
            // possibly nothing when the final line just filled a piece.
            hand_on();
        }
    }

    std::string picture() const override { return svg_picture(done()); }
    std::string json() const override { return ""; }
    void print_report(std::FILE* out) const override {
        print_surface(out, done());
        print_summary(out, done());
    }

    void placement_fields(Json& json) const override {
        const int n = options_.beam.rays_across;
        json.key("rays_across").number(n);
        // False at 201 rays across, true from 202.
        json.key("large").boolean(n > inline_rays_across);
        json.key("job").string("tracing " + std::to_string(n) + " \u00d7 " + std::to_string(n) + " rays in the worker");
    }

    // Not const, because the layout made here is kept for ray_under_json and ray_at_json, so that
    // the rays they find match the picture sent.
    void page_json(Json& json) override {
        const PreviewRun& r = done();
        PictureLayout picture = picture_layout(r);
        json.raw("{").key("description").string(r.answers.description);
        json.key("rays_across").number(r.beam.rays_across).key("rays").number(static_cast<double>(r.beam.rays));
        json.key("summary").string(number_text::count(r.beam.rays, "ray") + " traced");
        json.key("answers_kept").boolean(keep_);
        // Every option's value as the run used it: a mirror's index after among them.
        values_json(json, view_table(), r.options);
        const SummaryTable t = summary_table(r.beam);
        json.key("table").raw("{").key("header").strings(t.header).key("rows").raw("[");
        for (const std::vector<std::string>& row : t.rows) {
            json.item().strings(row);
        }
        json.raw("]").key("counters").raw("[");
        for (const auto& [label, count] : t.counters) {
            json.item().strings({label, count});
        }
        json.raw("]}");
        json.key("notes").strings(r.notes);
        json.key("entries").strings(table_entries(r));
        json.key("svg").string(draw_picture(r, picture));
        json.raw("}");
        // Moved only after draw_picture has read the layout; an earlier move would leave it an
        // emptied map to draw.
        map_ = std::move(picture.facet_map);
    }

    void csv_count_json(Json& json) const override { json.key("rays").number(static_cast<double>(csv_rays_)); }

    void ray_under_json(Json& json, double x, double y) const override {
        const auto point = map_ ? ray_under(*map_, run_->setup.beam, x, y) : std::nullopt;
        if (!point) {
            json.raw("null");
        } else {
            ray_json(json, point->row, point->column);
        }
    }

    void ray_at_json(Json& json, int row, int column) const override {
        // Without a map n is 0, so every row and column is out of range and the answer is null.
        const int n = map_ ? run_->beam.rays_across : 0;
        if (row < 0 || column < 0 || row >= n || column >= n) {
            json.raw("null");
        } else {
            ray_json(json, row, column);
        }
    }

private:
    const PreviewRun& done() const {
        if (!run_) {
            throw std::logic_error("the beam view's outputs were asked for before its run");
        }
        return *run_;
    }

    // Where the ray starts and what became of it; the module's answer when it was kept.
    void ray_json(Json& json, int row, int column) const {
        // Reads run_ and map_ unchecked: both callers come here only with map_ set and with row
        // and column inside the grid.
        const PreviewRun& run = *run_;
        const BeamRun& b = run.beam;
        const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(b.rays_across) +
                              static_cast<std::size_t>(column);
        const RayOutcome& o = b.outcomes[i];
        // Indexed by the value of RayFate, so the texts must keep the order of that enum.
        static const char* const fates[] = {"outside the beam", "missed every facet, also after the retry",
                                            "totally internally reflected", "left the surface away from the screen",
                                            "reached the screen"};
        const BeamLayout& beam = run.setup.beam;
        const double x = grid_coordinate(beam, column);
        const double y = grid_coordinate(beam, row);
        json.raw("{").key("row").number(row).key("column").number(column);
        json.key("start").raw("[").number(x).raw(",").number(y).raw(",").number(0.0).raw("]");
        // Where the ray starts in the picture, for the page's marker.
        json.key("marker").raw("[").number(map_->frame.px(x)).raw(",").number(map_->frame.py(y)).raw("]");
        json.key("fate").string(fates[static_cast<int>(o.fate)]).key("facet").number(o.facet);
        json.key("retried").boolean(o.retried);
        auto vector = [&json](const char* name, Vec3 v) {
            json.key(name).raw("[").number(v.x).raw(",").number(v.y).raw(",").number(v.z).raw("]");
        };
        if (o.fate == RayFate::reached_screen) {
            vector("screen", {o.screen_x, o.screen_y, screen_z(run.setup)});
        }
        // A miss has no hit or normal to show, and a grid point that was never traced still holds
        // the empty answer from run; both have facet 0.
        if (!answers_.empty() && o.facet != 0) {
            const TraceAnswer& a = answers_[i];
            vector("hit", a.position);
            vector("normal", a.normal);
            json.key("path_length").number(a.path_length);
            vector("direction", a.direction);
        }
        json.raw("}");
    }

    PreviewOptions options_;
    std::optional<PreviewRun> run_;
    bool keep_ = false;
    std::vector<TraceAnswer> answers_;  // row-major, when kept
    std::optional<FacetMapLayout> map_;  // the facet map of the picture the page was sent
    std::int64_t csv_rays_ = 0;
};

// Has no fields of its own: what belongs to one run lives in the object make_run returns.
class BeamView final : public TableView<PreviewOptions> {
public:
    void limits_json(Json& json) const override {
        json.key("inline_rays_across").number(inline_rays_across);
        json.key("kept_rays_across").number(kept_rays_across).key("max_rays_across").number(max_rays_across);
    }

protected:
    const ViewTable<PreviewOptions>& table() const override { return view_table(); }
    // The angles' defaults are the module's own Defaults answer.
    PreviewOptions defaults(HostSession& host) const override { return default_options(host.module_defaults()); }
    std::unique_ptr<ViewRun> make_run(PreviewOptions options) const override {
        return std::make_unique<BeamRunOfView>(std::move(options));
    }
};

}  // namespace

const View& view() {
    // Built on the first call and then shared by later ones.
    static const BeamView beam;
    return beam;
}

}  // namespace tolix::beam_view
