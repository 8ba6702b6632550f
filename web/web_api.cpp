// The page's door into the preview, called from JavaScript in the page's worker. It runs
// the command line's own preview (tools/preview): the host session on byte records, the
// module's entry point, the beam trace, the table and the picture, all compiled to
// WebAssembly. Answers are JSON text, valid until the next call.
//
// The worker makes a fresh instance of the module for every run, so the module's retry
// generator starts from its fixed state and the calls are those of a fresh tolix-preview
// process: the numbers are the command line's for the same options.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/preview/preview_run.h"
#include "tools/preview/ray_csv.h"
#include "tools/preview/shortest_number.h"
#include "tools/preview/summary_table.h"
#include "tools/preview/svg_picture.h"
#include "web/web_options.h"

namespace {

using namespace tolix::preview;

// The answers of beams up to this many rays across are kept for the pointer (88 bytes a
// ray: 88 MB at most); a larger beam keeps its outcomes only.
constexpr int kept_rays_across = 1001;

class Json {
public:
    Json& raw(const std::string& s) {
        text_ += s;
        return *this;
    }
    Json& string(const std::string& s) {
        text_ += '"';
        text_.reserve(text_.size() + s.size() + s.size() / 16 + 2);
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && c != '"' && c != '\\') {
                text_ += c;
            } else if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (c == '\n') {
                text_ += "\\n";
            } else if (u < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                text_ += buffer;
            } else {
                text_ += c;
            }
        }
        text_ += '"';
        return *this;
    }
    // The shortest form that reads back to the same double; null for NaN and infinities.
    Json& number(double v) {
        if (!std::isfinite(v)) {
            return raw("null");
        }
        char buffer[32];
        *shortest_number(buffer, buffer + sizeof buffer - 1, v) = '\0';
        return raw(buffer);
    }
    Json& vector(Vec3 v) { return raw("[").number(v.x).raw(",").number(v.y).raw(",").number(v.z).raw("]"); }
    Json& key(const char* k) {
        if (!text_.empty() && text_.back() != '{' && text_.back() != '[') {
            text_ += ',';
        }
        return string(k).raw(":");
    }
    Json& strings(const std::vector<std::string>& list) {
        raw("[");
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) {
                raw(",");
            }
            string(list[i]);
        }
        return raw("]");
    }
    std::string& text() { return text_; }

private:
    std::string text_;
};

const char* const field_names[12] = {"angle-b1",  "angle-b2",  "angle-b3",  "angle-b4",  "angle-db1", "angle-db2",
                                     "angle-db3", "angle-db4", "angle-dt1", "angle-dt2", "angle-dt3", "angle-dt4"};

double angle_value(const SurfaceAngles& a, std::size_t i) {
    return i < 4 ? a.base_angle[i] : i < 8 ? a.base_offset[i - 4] : a.cross_tilt[i - 8];
}

struct Session {
    HostSession host;
    std::optional<SurfaceAngles> defaults;
    std::optional<PreviewRun> run;
    std::vector<TraceAnswer> answers;  // of the last run, row-major, when kept
    std::string reply;
};

Session& session() {
    static Session s;
    return s;
}

// The module's Defaults, asked once per instance as the first call, as tolix-preview does.
const SurfaceAngles& defaults_of(Session& s) {
    if (!s.defaults) {
        s.defaults = surface_defaults(s.host);
    }
    return *s.defaults;
}

const char* reply(Session& s, Json& json) {
    s.reply = std::move(json.text());
    return s.reply.c_str();
}

EM_JS(void, report_progress, (double done, double total), {
    if (Module["onTraceProgress"]) {
        Module["onTraceProgress"](done, total);
    }
});

}  // namespace

extern "C" {

// {"description": ..., "fields": {"angle-b1": 10, ..., "screen": 20}}: every field's
// default, the angles from the module's Defaults answer, the rest the command line's.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_defaults() {
    Session& s = session();
    const PreviewOptions o = default_options(defaults_of(s));
    Json json;
    json.raw("{").key("description").string(s.host.describe(0)).key("fields").raw("{");
    for (std::size_t i = 0; i < 12; ++i) {
        json.key(field_names[i]).number(angle_value(o.angles, i));
    }
    json.key("index-before").number(o.index_before).key("index-after").number(o.index_after);
    json.key("mirror").raw(o.mirror ? "true" : "false");
    json.key("beam").string(o.beam.shape == BeamShape::round ? "round" : "square");
    json.key("beam-width").number(o.beam.width).key("rays").number(o.beam.rays_across);
    json.key("tilt-x").number(o.beam.tilt_x).key("tilt-y").number(o.beam.tilt_y);
    json.key("screen").number(o.screen_distance).key("max-rays").number(max_rays_across);
    return reply(s, json.raw("}}"));
}

// One preview from the page's fields ("name=value" lines). With `csv`, the CSV of every
// ray instead of the view. The reply names the field and the reason when a value is bad.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_run(const char* fields, int csv) {
    Session& s = session();
    PreviewOptions options = default_options(defaults_of(s));
    Json json;
    if (const tolix::web::FieldProblem p = tolix::web::apply_fields(options, fields); !p.field.empty()) {
        return reply(s, json.raw("{").key("error").raw("{").key("field").string(p.field).key("message")
                            .string(p.message).raw("}}"));
    }

    const int n = options.beam.rays_across;
    const bool keep = csv == 0 && n <= kept_rays_across;
    s.answers.assign(keep ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0, TraceAnswer{});
    std::optional<RayCsv> ray_csv;
    const char* const csv_path = "/tolix-preview-rays.csv";
    if (csv != 0) {
        ray_csv.emplace(csv_path);
    }
    RayObserver each_ray;
    if (ray_csv) {
        each_ray = [&ray_csv](const CsvRay& ray) { ray_csv->write(ray); };
    } else if (keep) {
        each_ray = [&s, n](const CsvRay& ray) {
            s.answers[static_cast<std::size_t>(ray.row) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(ray.column)] = *ray.answer;
        };
    }
    s.run = run_preview(s.host, options, each_ray, [](std::int64_t done, std::int64_t total) {
        report_progress(static_cast<double>(done), static_cast<double>(total));
    });
    if (ray_csv) {
        ray_csv->close();
        std::ifstream file(csv_path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::remove(csv_path);
        return reply(s, json.raw("{").key("csv").string(text.str()).raw("}"));
    }

    const PreviewRun& r = *s.run;
    json.raw("{").key("description").string(r.answers.description);
    json.key("names").strings(r.answers.parameter_names);
    json.key("extra_names").strings(r.answers.extra_names);
    json.key("index_answer").number(r.answers.index_answer);
    json.key("index_after").number(r.options.index_after);
    json.key("index_kind").string(index_kind(r.options));
    json.key("rays_across").number(n).key("rays").number(static_cast<double>(r.beam.rays));
    json.key("answers_kept").raw(keep ? "true" : "false");
    const SummaryTable t = summary_table(r.beam);
    json.key("table").raw("{").key("header").strings(t.header).key("rows").raw("[");
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        json.raw(i == 0 ? "" : ",").strings(t.rows[i]);
    }
    json.raw("]").key("counters").raw("[");
    for (std::size_t i = 0; i < t.counters.size(); ++i) {
        json.raw(i == 0 ? "" : ",").strings({t.counters[i].first, t.counters[i].second});
    }
    json.raw("]}");
    json.key("notes").strings(r.notes);
    json.key("entries").strings(table_entries(r));
    json.key("svg").string(svg_picture(r));
    return reply(s, json.raw("}"));
}

// The ray of the last run at grid row and column: where it starts, what became of it and,
// when the run kept its answers, the module's hit, normal, path length and direction.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_ray(int row, int column) {
    Session& s = session();
    Json json;
    if (!s.run || row < 0 || column < 0 || row >= s.run->beam.rays_across || column >= s.run->beam.rays_across) {
        return reply(s, json.raw("null"));
    }
    const BeamRun& b = s.run->beam;
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(b.rays_across) +
                          static_cast<std::size_t>(column);
    const RayOutcome& o = b.outcomes[i];
    static const char* const fates[] = {"outside the beam", "missed every facet, also after the retry",
                                        "totally internally reflected", "left the surface away from the screen",
                                        "reached the screen"};
    const BeamLayout& beam = s.run->setup.beam;
    json.raw("{").key("row").number(row).key("column").number(column);
    json.key("start").vector({grid_coordinate(beam, column), grid_coordinate(beam, row), 0.0});
    json.key("fate").string(fates[static_cast<int>(o.fate)]).key("facet").number(o.facet);
    json.key("retried").raw(o.retried ? "true" : "false");
    if (o.fate == RayFate::reached_screen) {
        json.key("screen").vector({o.screen_x, o.screen_y, screen_z(s.run->setup)});
    }
    if (!s.answers.empty() && o.facet != 0) {
        const TraceAnswer& a = s.answers[i];
        json.key("hit").vector(a.position).key("normal").vector(a.normal);
        json.key("path_length").number(a.path_length).key("direction").vector(a.direction);
    }
    return reply(s, json.raw("}"));
}

}  // extern "C"
