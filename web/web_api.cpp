// The page's door into the preview, called from JavaScript (web/page/runner.js). It runs
// the command line's own preview (tools/preview): the option tables, the host session on
// byte records, the module's entry point, the beam trace and the pupil bench, their tables
// and pictures, all compiled to WebAssembly. Each call names its view: "beam" or "pupils".
//
// Every reply is JSON text, valid until the next call: {"ok": ...} or
// {"error": {"option": ..., "reason": ...}}. Values reach a view as text, one call of
// tolix_web_give each, and are read by the option table exactly as the command line reads
// them.
//
// The page makes a fresh instance of the module for every run, so the module's retry
// generator starts from its fixed state and the calls are those of a fresh tolix-preview
// process: the numbers are the command line's for the same options.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/beam_view/facet_map_panel.h"
#include "tools/kit/number_text.h"
#include "tools/beam_view/preview_run.h"
#include "tools/pupil_view/pupil_csv.h"
#include "tools/pupil_view/pupil_json.h"
#include "tools/pupil_view/pupil_picture.h"
#include "tools/pupil_view/pupil_tables.h"
#include "tools/beam_view/ray_csv.h"
#include "tools/beam_view/summary_table.h"
#include "tools/beam_view/svg_picture.h"
#include "tools/kit/json_writer.h"

namespace {

using namespace tolix::kit;
using namespace tolix::beam;
using namespace tolix::beam_view;
using namespace tolix::pupil_view;


// The limits of the page, which it reads from the table's reply. Beams of up to this many
// rays across are traced in the page itself (some 15 to 30 ms for the default one); a larger
// one in the worker, with a progress bar and a stop button.
constexpr int inline_rays_across = 201;
// The answers of beams up to this many rays across are kept for the pointer (88 bytes a
// ray: 88 MB at most); a larger beam keeps its outcomes only.
constexpr int kept_rays_across = 1001;
// A run of the pupil bench of up to about this many module calls runs in the page itself
// (the default one makes some 45,000, about 15 ms with its picture); a larger one (a Monte
// Carlo, a fine grid across the pupil) in the worker, with a progress bar and a stop button.
constexpr std::int64_t inline_pupil_calls = 150000;

struct Session {
    HostSession host;
    std::optional<SurfaceAngles> defaults;
    GivenValues given;                 // the values for the next check or run
    std::optional<PreviewRun> run;     // the last run
    std::optional<FacetMapLayout> map;  // its facet map, for the pointer
    std::vector<TraceAnswer> answers;  // of the last run, row-major, when kept
    std::optional<PupilRun> pupils;    // the pupil view's last run, for its files
    std::string reply;
};

bool is_beam(const char* view) { return std::string(view) == tolix::beam_view::view_table().name; }
bool is_pupils(const char* view) { return std::string(view) == tolix::pupil_view::view_table().name; }
OptionProblem no_such_view(const char* view) { return {"", "no such view: '" + std::string(view) + "'"}; }

Session& session() {
    static Session s;
    return s;
}

// The module's Defaults, asked once per instance as the first call, as tolix-preview does.
PreviewOptions defaults_of(Session& s) {
    if (!s.defaults) {
        s.defaults = surface_defaults(s.host);
    }
    return default_options(*s.defaults);
}

const char* reply(Session& s, Json& json) {
    s.reply = std::move(json.text());
    return s.reply.c_str();
}

const char* ok(Session& s, Json& body) {
    Json json;
    json.raw("{").key("ok").raw(body.text()).raw("}");
    return reply(s, json);
}

const char* error(Session& s, const OptionProblem& p) {
    Json json;
    json.raw("{").key("error").raw("{").key("option").string(p.option).key("reason").string(p.reason).raw("}}");
    return reply(s, json);
}

void view_json(Json& json, const ViewDescription& view) {
    json.raw("{").key("name").string(view.name).key("title").string(view.title);
    json.key("groups").raw("[");
    for (const OptionGroup& g : view.groups) {
        json.item().raw("{").key("name").string(g.name).key("title").string(g.title);
        json.key("folded").boolean(g.folded).raw("}");
    }
    json.raw("]").key("options").raw("[");
    for (std::size_t i = 0; i < view.options.size(); ++i) {
        const OptionInfo& o = view.options[i];
        json.item().raw("{").key("name").string(o.name).key("group").string(o.group);
        json.key("label").string(o.label).key("summary").string(o.summary).key("help").string(o.help);
        json.key("unit").string(o.unit).key("host_entry").string(host_entry(o));
        json.key("kind").string(option_kind_name(o.rule.kind)).key("rule").string(rule_text(o.rule, o.unit));
        json.key("choices").strings(o.rule.choices).key("default").string(view.defaults[i]);
        json.key("in_page").boolean(o.in_page).key("sets").string(o.sets);
        json.key("symbol").string(unit_symbol(o.unit)).key("slider_limit").number(o.slider_limit).raw("}");
    }
    json.raw("]}");
}

// The given values applied to the view's defaults; the given values are used up.
GivenValues take_given(Session& s) {
    GivenValues given = std::move(s.given);
    s.given.clear();
    return given;
}

std::optional<OptionProblem> apply(Session& s, const char* view, PreviewOptions& options) {
    const GivenValues given = take_given(s);
    if (!is_beam(view)) {
        return no_such_view(view);
    }
    options = defaults_of(s);
    return apply_given(tolix::beam_view::view_table(), options, given);
}

std::optional<OptionProblem> apply(Session& s, const char* view, PupilViewOptions& options) {
    const GivenValues given = take_given(s);
    if (!is_pupils(view)) {
        return no_such_view(view);
    }
    options = PupilViewOptions{};
    return apply_given(tolix::pupil_view::view_table(), options, given);
}

// The values of an address's query, each on its own against the defaults, then together:
// the reply of tolix_web_query.
template <class Options>
void query_json(Json& json, const ViewTable<Options>& view, const Options& defaults, const GivenValues& given) {
    Json refused;
    refused.raw("[");
    auto refuse = [&refused](const GivenValue& g, const std::string& reason) {
        refused.item().raw("{").key("option").string(g.option).key("text").string(g.text);
        refused.key("reason").string(reason).raw("}");
    };
    GivenValues accepted;
    for (const GivenValue& g : given) {
        const Option<Options>* option = view.find(g.option);
        if (option == nullptr || !option->info.in_page) {
            refuse(g, "no such field");
            continue;
        }
        auto value = parse_value(option->info.rule, option->info.unit, g.text);
        if (const std::string* reason = std::get_if<std::string>(&value)) {
            refuse(g, *reason);
        } else {
            accepted.push_back(g);
        }
    }
    for (;;) {
        Options together = defaults;
        const auto problem = apply_given(view, together, accepted);
        if (!problem) {
            break;
        }
        std::size_t named = accepted.size();
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            if (accepted[i].option == problem->option) {
                named = i;
            }
        }
        if (named == accepted.size()) {
            // A problem of values together that names no value given: none of them is kept.
            for (const GivenValue& g : accepted) {
                refuse(g, problem->reason);
            }
            accepted.clear();
            break;
        }
        refuse(accepted[named], problem->reason);
        accepted.erase(accepted.begin() + static_cast<std::ptrdiff_t>(named));
    }
    json.raw("{").key("accepted").raw("[");
    for (const GivenValue& g : accepted) {
        // As the option's field holds it: "on" for "mirror=1", "12.5" for "12.50".
        const OptionInfo& info = view.find(g.option)->info;
        const std::string text = value_text(info.rule, std::get<OptionValue>(parse_value(info.rule, info.unit, g.text)));
        json.item().raw("{").key("option").string(g.option).key("text").string(text).raw("}");
    }
    json.raw("]").key("refused").raw(refused.raw("]").text()).raw("}");
}

// What the page runs in its worker, and the bar's label there.
struct Placement {
    bool large;
    std::string job;
};

Placement placement_of(const PreviewOptions& o) {
    const int n = o.beam.rays_across;
    return {n > inline_rays_across, "tracing " + std::to_string(n) + " \u00d7 " + std::to_string(n) + " rays in the worker"};
}

Placement placement_of(const PupilViewOptions& o) {
    const tolix::pupils::PupilOptions& b = o.bench;
    return {pupil_module_calls(b) > inline_pupil_calls,
            std::string("tracing the pupils") + (b.tolerance ? " and " + number_text::count(b.draws, "draw") +
                                                                   " of the Monte Carlo"
                                                             : "") +
                " in the worker"};
}

void placement_json(Json& json, const Placement& p) { json.key("large").boolean(p.large).key("job").string(p.job); }

// Every option's value as the run used it, as its field holds it.
template <class Options>
void values_json(Json& json, const ViewTable<Options>& view, const Options& used) {
    json.key("values").raw("{");
    for (const Option<Options>& o : view.options) {
        json.key(o.info.name.c_str()).string(value_text(o.info.rule, o.read(used)));
    }
    json.raw("}");
}

void ray_json(Json& json, const Session& s, int row, int column) {
    const PreviewRun& run = *s.run;
    const BeamRun& b = run.beam;
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(b.rays_across) +
                          static_cast<std::size_t>(column);
    const RayOutcome& o = b.outcomes[i];
    static const char* const fates[] = {"outside the beam", "missed every facet, also after the retry",
                                        "totally internally reflected", "left the surface away from the screen",
                                        "reached the screen"};
    const BeamLayout& beam = run.setup.beam;
    const double x = grid_coordinate(beam, column);
    const double y = grid_coordinate(beam, row);
    json.raw("{").key("row").number(row).key("column").number(column);
    json.key("start").raw("[").number(x).raw(",").number(y).raw(",").number(0.0).raw("]");
    // Where the ray starts in the picture, for the page's marker.
    json.key("marker").raw("[").number(s.map->frame.px(x)).raw(",").number(s.map->frame.py(y)).raw("]");
    json.key("fate").string(fates[static_cast<int>(o.fate)]).key("facet").number(o.facet);
    json.key("retried").boolean(o.retried);
    auto vector = [&json](const char* name, Vec3 v) {
        json.key(name).raw("[").number(v.x).raw(",").number(v.y).raw(",").number(v.z).raw("]");
    };
    if (o.fate == RayFate::reached_screen) {
        vector("screen", {o.screen_x, o.screen_y, screen_z(run.setup)});
    }
    if (!s.answers.empty() && o.facet != 0) {
        const TraceAnswer& a = s.answers[i];
        vector("hit", a.position);
        vector("normal", a.normal);
        json.key("path_length").number(a.path_length);
        vector("direction", a.direction);
    }
    json.raw("}");
}

EM_JS(void, report_trace_progress, (double done, double total), {
    if (Module["onTraceProgress"]) {
        Module["onTraceProgress"](done, total);
    }
});

EM_JS(void, send_csv_piece, (const char* text, int length), {
    if (Module["onCsvPiece"]) {
        Module["onCsvPiece"](HEAPU8.slice(text, text + length));
    }
});

void report_progress(std::int64_t done, std::int64_t total) {
    report_trace_progress(static_cast<double>(done), static_cast<double>(total));
}

}  // namespace

extern "C" {

// {"ok": {"description", "views": [{"name", "title", "groups", "options"}], "limits"}}: every
// view's options as the option table describes them, each with its default (the beam's
// angles from the module's Defaults answer), and the page's limits.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_table() {
    Session& s = session();
    const PreviewOptions defaults = defaults_of(s);
    Json json;
    json.raw("{").key("description").string(s.host.describe(0)).key("views").raw("[");
    json.item();
    view_json(json, describe_view(tolix::beam_view::view_table(), defaults));
    json.item();
    view_json(json, describe_view(tolix::pupil_view::view_table(), PupilViewOptions{}));
    json.raw("]").key("limits").raw("{").key("inline_rays_across").number(inline_rays_across);
    json.key("kept_rays_across").number(kept_rays_across).key("max_rays_across").number(max_rays_across);
    json.key("inline_pupil_calls").number(static_cast<double>(inline_pupil_calls)).raw("}}");
    return ok(s, json);
}

// One value for the next check, query or run: the option's name and its text.
EMSCRIPTEN_KEEPALIVE void tolix_web_give(const char* option, const char* text) {
    session().given.push_back({option, text});
}

// Many values in one call: each "option\x1ftext", one after the other with \x1e between
// (characters that no field holds; the page gives a value that holds them by itself).
EMSCRIPTEN_KEEPALIVE void tolix_web_give_all(const char* packed) {
    const std::string all(packed);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\x1e', start);
        if (end == std::string::npos) {
            end = all.size();
        }
        const std::size_t split = all.find('\x1f', start);
        if (split < end) {
            session().given.push_back({all.substr(start, split - start), all.substr(split + 1, end - split - 1)});
        }
        start = end + 1;
    }
}

// Checks the given values without running: {"ok": {"large", "job"}}, whether the page runs
// them in its worker and the label of its bar there, or the first problem.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_check(const char* view) {
    Session& s = session();
    Json json;
    if (is_pupils(view)) {
        PupilViewOptions options;
        if (const auto problem = apply(s, view, options)) {
            return error(s, *problem);
        }
        json.raw("{");
        placement_json(json, placement_of(options));
        json.raw("}");
        return ok(s, json);
    }
    PreviewOptions options{};
    if (const auto problem = apply(s, view, options)) {
        return error(s, *problem);
    }
    json.raw("{").key("rays_across").number(options.beam.rays_across);
    placement_json(json, placement_of(options));
    json.raw("}");
    return ok(s, json);
}

// The given values as an address's query holds them: each one on its own against the
// defaults, then all together; {"ok": {"accepted": [{"option", "text"}], "refused":
// [{"option", "text", "reason"}]}}, an accepted value's text as its field holds it. A value
// that cannot stand with the others is refused and the rest tried again.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_query(const char* view) {
    Session& s = session();
    const GivenValues given = take_given(s);
    Json json;
    if (is_beam(view)) {
        query_json(json, tolix::beam_view::view_table(), defaults_of(s), given);
    } else if (is_pupils(view)) {
        query_json(json, tolix::pupil_view::view_table(), PupilViewOptions{}, given);
    } else {
        return error(s, no_such_view(view));
    }
    return ok(s, json);
}

}  // extern "C"

namespace {

void text_table_json(Json& json, const TextTable& t) {
    json.raw("{").key("id").string(t.id).key("title").string(t.title).key("header").strings(t.header);
    json.key("rows").raw("[");
    for (const std::vector<std::string>& row : t.rows) {
        json.item().strings(row);
    }
    json.raw("]}");
}

// The pupil view's run: the cells of its printed tables and each panel's picture. The whole
// picture and the JSON, which the page offers as files, follow from the run kept
// (tolix_web_file).
const char* run_pupil_view(Session& s, const char* view) {
    PupilViewOptions options;
    if (const auto problem = apply(s, view, options)) {
        return error(s, *problem);
    }
    const PupilRun run = run_pupils(s.host, options, report_progress);
    const tolix::pupils::BenchAnswer& a = run.answer;
    Json json;
    json.raw("{").key("description").string(run.description);
    const std::string images = number_text::count(static_cast<std::int64_t>(a.pupils.pupils.size()), "pupil image");
    json.key("summary").string(images + " traced" +
                               (a.tolerance ? ", " + number_text::count(a.tolerance->draws_done, "draw") +
                                                  " of the Monte Carlo"
                                            : ""));
    json.key("changed").string(run.changed);
    values_json(json, tolix::pupil_view::view_table(), run.options);
    const PupilTables tables = pupil_tables(run);
    json.key("facts").strings(tables.facts).key("tables").raw("[");
    for (const TextTable& t : tables.tables) {
        json.item();
        text_table_json(json, t);
    }
    json.raw("]").key("warnings").strings(tables.warnings);
    json.key("panels").raw("[");
    for (const PanelPicture& p : pupil_panel_pictures(run)) {
        json.item().raw("{").key("name").string(p.name).key("svg").string(p.svg).raw("}");
    }
    json.raw("]}");
    s.run.reset();
    s.pupils = std::move(run);
    return ok(s, json);
}

}  // namespace

extern "C" {

// One run from the given values, or the first problem with them. The beam: the table, the
// notes, the host's table entries and the picture. The pupils: the bench's answers (the
// command line's JSON), the cells of its tables, its panels and its picture.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_run(const char* view) {
    Session& s = session();
    if (is_pupils(view)) {
        return run_pupil_view(s, view);
    }
    PreviewOptions options{};
    if (const auto problem = apply(s, view, options)) {
        return error(s, *problem);
    }
    const int n = options.beam.rays_across;
    const bool keep = n <= kept_rays_across;
    s.answers.assign(keep ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0, TraceAnswer{});
    RayObserver each_ray;
    if (keep) {
        each_ray = [&s, n](const TracedRay& ray) {
            s.answers[static_cast<std::size_t>(ray.row) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(ray.column)] = *ray.answer;
        };
    }
    s.run = run_preview(s.host, options, each_ray, report_progress);
    const PreviewRun& r = *s.run;
    PictureLayout picture = picture_layout(r);
    Json json;
    json.raw("{").key("description").string(r.answers.description);
    json.key("rays_across").number(n).key("rays").number(static_cast<double>(r.beam.rays));
    json.key("summary").string(number_text::count(r.beam.rays, "ray") + " traced");
    json.key("answers_kept").boolean(keep);
    // Every option's value as the run used it: a mirror's index after among them.
    json.key("values").raw("{");
    for (const Option<PreviewOptions>& o : tolix::beam_view::view_table().options) {
        json.key(o.info.name.c_str()).string(value_text(o.info.rule, o.read(r.options)));
    }
    json.raw("}");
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
    s.map = std::move(picture.facet_map);
    return ok(s, json);
}

// The CSV of every ray of a run from the given values, exactly as tolix-preview --csv
// writes it: handed to Module.onCsvPiece in pieces of about `piece_bytes` (a Uint8Array
// each) while the beam is traced, so that no piece is large and the trace's progress shows.
// {"ok": {"rays": N, "bytes": B}} at the end.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_csv(const char* view, int piece_bytes) {
    Session& s = session();
    const std::size_t piece_limit = static_cast<std::size_t>(piece_bytes > 0 ? piece_bytes : 1);
    if (is_pupils(view)) {
        // The pupil bench's CSV, as tolix-preview pupils --csv writes it, in pieces.
        PupilViewOptions pupil_options;
        if (const auto problem = apply(s, view, pupil_options)) {
            return error(s, *problem);
        }
        const std::string text = pupil_csv(run_pupils(s.host, pupil_options, report_progress));
        for (std::size_t at = 0; at < text.size(); at += piece_limit) {
            const std::size_t n = std::min(piece_limit, text.size() - at);
            send_csv_piece(text.data() + at, static_cast<int>(n));
        }
        std::int64_t lines = 0;
        for (char c : text) {
            lines += c == '\n' ? 1 : 0;
        }
        Json json;
        json.raw("{").key("lines").number(static_cast<double>(lines - 1)).key("bytes").number(static_cast<double>(text.size()));
        json.raw("}");
        return ok(s, json);
    }
    PreviewOptions options{};
    if (const auto problem = apply(s, view, options)) {
        return error(s, *problem);
    }
    const std::size_t limit = piece_limit;
    std::size_t used = std::strlen(csv_header);
    std::vector<char> piece(std::max(limit, used) + csv_line_bytes);
    std::memcpy(piece.data(), csv_header, used);
    double bytes = 0.0;
    auto send = [&]() {
        send_csv_piece(piece.data(), static_cast<int>(used));
        bytes += static_cast<double>(used);
        used = 0;
    };
    std::int64_t rays = 0;
    run_preview(s.host, options,
                [&](const TracedRay& ray) {
                    used = static_cast<std::size_t>(csv_line(piece.data() + used, ray) - piece.data());
                    ++rays;
                    if (used >= limit) {
                        send();
                    }
                },
                report_progress);
    send();
    Json json;
    json.raw("{").key("rays").number(static_cast<double>(rays)).key("bytes").number(bytes).raw("}");
    return ok(s, json);
}

// A file of the pupil view's last run, as tolix-preview pupils writes it: {"ok": {"text"}}
// for "svg" (the whole picture) or "json" (every answer).
EMSCRIPTEN_KEEPALIVE const char* tolix_web_file(const char* kind) {
    Session& s = session();
    const std::string k(kind);
    if (!s.pupils || (k != "svg" && k != "json")) {
        return error(s, {"", "no such file of the last run: '" + k + "'"});
    }
    Json json;
    json.raw("{").key("text").string(k == "svg" ? pupil_picture(*s.pupils) : pupil_json(*s.pupils)).raw("}");
    return ok(s, json);
}

// The ray of the last run under a point of its picture (the picture's own coordinates):
// where it starts, what became of it and, when the run kept its answers, the module's hit,
// normal, path length and direction. {"ok": null} off the facet map.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_ray_at(double x, double y) {
    Session& s = session();
    Json json;
    const auto point = s.run ? ray_under(*s.map, s.run->setup.beam, x, y) : std::nullopt;
    if (!point) {
        json.raw("null");
    } else {
        ray_json(json, s, point->row, point->column);
    }
    return ok(s, json);
}

// The ray of the last run at a grid row and column, as tolix_web_ray_at answers.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_ray(int row, int column) {
    Session& s = session();
    Json json;
    const int n = s.run ? s.run->beam.rays_across : 0;
    if (row < 0 || column < 0 || row >= n || column >= n) {
        json.raw("null");
    } else {
        ray_json(json, s, row, column);
    }
    return ok(s, json);
}

}  // extern "C"
