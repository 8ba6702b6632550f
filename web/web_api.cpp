// The page's door into the views, called from JavaScript (web/page/runner.js). It runs the
// command line's own views (the registry of tools/views/): their option tables, the host
// session on byte records, the module's entry point, their runs, tables and pictures, all
// compiled to WebAssembly. Each call names its view ("beam", "pupils"); nothing here knows
// one view from another.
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
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/kit/design.h"
#include "tools/kit/host_session.h"
#include "tools/kit/json_writer.h"
#include "tools/kit/view.h"
#include "tools/views/views.h"

namespace {

using namespace tolix::kit;

struct Session {
    HostSession host;
    GivenValues given;              // the values for the next check or run
    std::unique_ptr<ViewRun> last;  // the last run, for its files and the rays under the pointer
    std::string reply;
};

Session& session() {
    static Session s;
    return s;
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

const View* view_named(const char* name) { return tolix::views::find_view(name); }
OptionProblem no_such_view(const char* view) { return {"", "no such view: '" + std::string(view) + "'"}; }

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
    json.raw("]").key("takes_design").boolean(view.takes_design).raw("}");
}

// The given values, used up.
GivenValues take_given(Session& s) {
    GivenValues given = std::move(s.given);
    s.given.clear();
    return given;
}

// The given values applied to the view's defaults: its run, or the first problem with them.
PreparedRun prepare(Session& s, const char* name) {
    const GivenValues given = take_given(s);
    const View* view = view_named(name);
    if (view == nullptr) {
        return no_such_view(name);
    }
    return view->prepare(s.host, given);
}

// The values of an address's query, each on its own against the defaults, then together:
// the reply of tolix_web_query.
void query_json(Json& json, HostSession& host, const View& view, const GivenValues& given) {
    const ViewDescription description = view.describe(host);
    auto info_of = [&description](const std::string& option) -> const OptionInfo* {
        for (const OptionInfo& o : description.options) {
            if (o.name == option) {
                return &o;
            }
        }
        return nullptr;
    };
    Json refused;
    refused.raw("[");
    auto refuse = [&refused](const GivenValue& g, const std::string& reason) {
        refused.item().raw("{").key("option").string(g.option).key("text").string(g.text);
        refused.key("reason").string(reason).raw("}");
    };
    GivenValues accepted;
    for (const GivenValue& g : given) {
        const OptionInfo* option = info_of(g.option);
        if (option == nullptr || !option->in_page) {
            refuse(g, "no such field");
            continue;
        }
        auto value = parse_value(option->rule, option->unit, g.text);
        if (const std::string* reason = std::get_if<std::string>(&value)) {
            refuse(g, *reason);
        } else {
            accepted.push_back(g);
        }
    }
    for (;;) {
        const auto problem = view.check(host, accepted);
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
        const OptionInfo& info = *info_of(g.option);
        const std::string text = value_text(info.rule, std::get<OptionValue>(parse_value(info.rule, info.unit, g.text)));
        json.item().raw("{").key("option").string(g.option).key("text").string(text).raw("}");
    }
    json.raw("]").key("refused").raw(refused.raw("]").text()).raw("}");
}

EM_JS(void, report_trace_progress, (double done, double total), {
    if (Module["onTraceProgress"]) {
        Module["onTraceProgress"](done, total);
    }
});

// The bytes of a design file the page read, handed over in Module.designBytes (no copy of
// them through a C string: a file may hold any byte, and be large).
EM_JS(void, take_design_bytes, (char* out, int length), {
    HEAPU8.set(Module["designBytes"].subarray(0, length), out);
});

EM_JS(void, send_csv_piece, (const char* text, int length), {
    if (Module["onCsvPiece"]) {
        Module["onCsvPiece"](HEAPU8.slice(text, text + length));
    }
});

bool report_progress(std::int64_t done, std::int64_t total) {
    report_trace_progress(static_cast<double>(done), static_cast<double>(total));
    return true;
}

// Text handed on to the page in pieces of at least `limit` bytes (the last one shorter).
class PieceSender {
public:
    explicit PieceSender(std::size_t limit) : limit_(limit) { piece_.reserve(limit + 1024); }
    void add(std::string_view text) {
        piece_ += text;
        if (piece_.size() >= limit_) {
            send();
        }
    }
    void send() {
        send_csv_piece(piece_.data(), static_cast<int>(piece_.size()));
        bytes_ += static_cast<double>(piece_.size());
        piece_.clear();
    }
    double bytes() const { return bytes_; }

private:
    std::size_t limit_;
    std::string piece_;
    double bytes_ = 0.0;
};

}  // namespace

extern "C" {

// {"ok": {"description", "views": [{"name", "title", "groups", "options"}], "limits"}}: every
// view's options as the option table describes them, each with its default (the beam's
// angles from the module's Defaults answer), and the page's limits.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_table() {
    Session& s = session();
    std::vector<ViewDescription> views;
    for (const View* view : tolix::views::every_view()) {
        views.push_back(view->describe(s.host));
    }
    Json json;
    json.raw("{").key("description").string(s.host.describe(0)).key("views").raw("[");
    for (const ViewDescription& view : views) {
        json.item();
        view_json(json, view);
    }
    json.raw("]").key("limits").raw("{");
    for (const View* view : tolix::views::every_view()) {
        view->limits_json(json);
    }
    json.key("design_bytes").number(static_cast<double>(design_limits().max_bytes));
    json.raw("}}");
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

// Checks the given values without running: {"ok": {"large", "job", ...}}, whether the page
// runs them in its worker and the label of its bar there (with "size", what a long run states
// of its size), or the first problem.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_check(const char* view) {
    Session& s = session();
    PreparedRun prepared = prepare(s, view);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&prepared)) {
        return error(s, *problem);
    }
    Json json;
    std::get<std::unique_ptr<ViewRun>>(prepared)->placement_json(json);
    return ok(s, json);
}

// The given values as an address's query holds them: each one on its own against the
// defaults, then all together; {"ok": {"accepted": [{"option", "text"}], "refused":
// [{"option", "text", "reason"}]}}, an accepted value's text as its field holds it. A value
// that cannot stand with the others is refused and the rest tried again.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_query(const char* name) {
    Session& s = session();
    const GivenValues given = take_given(s);
    const View* view = view_named(name);
    if (view == nullptr) {
        return error(s, no_such_view(name));
    }
    Json json;
    query_json(json, s.host, *view, given);
    return ok(s, json);
}

// One run from the given values, or the first problem with them: every table, note and
// picture of the view's reply (the beam: the table, the notes, the host's table entries and the
// picture; the pupils: the cells of its tables and its panels). The run is kept for its files
// and the rays under the pointer.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_run(const char* view) {
    Session& s = session();
    PreparedRun prepared = prepare(s, view);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&prepared)) {
        return error(s, *problem);
    }
    std::unique_ptr<ViewRun> run = std::move(std::get<std::unique_ptr<ViewRun>>(prepared));
    RunRequest request;
    request.progress = report_progress;
    request.keep_ray_answers = true;
    s.last.reset();
    run->run(s.host, request);
    Json json;
    run->page_json(json);
    s.last = std::move(run);
    return ok(s, json);
}

// The CSV of a run from the given values, exactly as tolix-preview --csv writes it: handed to
// Module.onCsvPiece in pieces of about `piece_bytes` (a Uint8Array each) while the view runs,
// so that no piece is large and the run's progress shows. {"ok": {"rays": N, "bytes": B}}
// (or "lines": N, as the view counts its CSV) at the end.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_csv(const char* view, int piece_bytes) {
    Session& s = session();
    PreparedRun prepared = prepare(s, view);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&prepared)) {
        return error(s, *problem);
    }
    ViewRun& run = *std::get<std::unique_ptr<ViewRun>>(prepared);
    PieceSender pieces(static_cast<std::size_t>(piece_bytes > 0 ? piece_bytes : 1));
    RunRequest request;
    request.progress = report_progress;
    request.csv = [&pieces](std::string_view piece) { pieces.add(piece); };
    run.run(s.host, request);
    pieces.send();
    Json json;
    json.raw("{");
    run.csv_count_json(json);
    json.key("bytes").number(pieces.bytes()).raw("}");
    return ok(s, json);
}

// A design file for the view, as tolix-preview --design reads it: `length` bytes, given in
// Module.designBytes (a file longer than the designs' limit is refused unread, and then
// need not be given). Its options as their fields hold them, read by the options' rules and
// checked together, and the options it lacks, whose fields take their defaults:
// {"ok": {"values": [{"option", "text"}], "defaults": [option]}}, or the first problem:
// {"error": {"option", "reason"}}, the option "" for a file that is no design.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_design(const char* name, int length) {
    Session& s = session();
    const View* view = view_named(name);
    if (view == nullptr) {
        return error(s, no_such_view(name));
    }
    const ViewDescription description = view->describe(s.host);
    if (!description.takes_design) {
        return error(s, {"", "the " + description.name + " view takes no design"});
    }
    if (auto refused = refuse_length(static_cast<std::size_t>(std::max(length, 0)))) {
        return error(s, {"", refused->reason});
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    if (length > 0) {
        take_design_bytes(text.data(), length);
    }
    const DesignRead read = design_of_text(description, text);
    if (const DesignRefused* refused = std::get_if<DesignRefused>(&read)) {
        return error(s, {"", refused->reason});
    }
    auto with = with_design({}, std::get<Design>(read), {});
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&with)) {
        return error(s, *problem);
    }
    const WithDesign& given = std::get<WithDesign>(with);
    if (auto problem = view->check(s.host, given.given)) {
        return error(s, *problem);
    }
    Json json;
    json.raw("{").key("values").raw("[");
    for (const GivenValue& g : given.given) {
        for (const OptionInfo& o : description.options) {
            if (o.name == g.option) {
                // As the option's field holds it, as an address's value is shown.
                const OptionValue value = std::get<OptionValue>(parse_value(o.rule, o.unit, g.text));
                json.item().raw("{").key("option").string(g.option).key("text").string(value_text(o.rule, value));
                json.raw("}");
            }
        }
    }
    json.raw("]").key("defaults").strings(given.defaults_taken).raw("}");
    return ok(s, json);
}

// A file of the last run, as tolix-preview writes it: {"ok": {"text"}} for "svg" (the whole
// picture) or "json" (every answer), where the view offers it.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_file(const char* kind) {
    Session& s = session();
    const std::string k(kind);
    const std::optional<std::string> text = s.last ? s.last->page_file(k) : std::nullopt;
    if (!text) {
        return error(s, {"", "no such file of the last run: '" + k + "'"});
    }
    Json json;
    json.raw("{").key("text").string(*text).raw("}");
    return ok(s, json);
}

// The ray of the last run under a point of its picture (the picture's own coordinates):
// where it starts, what became of it and, when the run kept its answers, the module's hit,
// normal, path length and direction. {"ok": null} off the facet map, or for a view without rays.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_ray_at(double x, double y) {
    Session& s = session();
    Json json;
    if (s.last) {
        s.last->ray_under_json(json, x, y);
    } else {
        json.raw("null");
    }
    return ok(s, json);
}

// The ray of the last run at a grid row and column, as tolix_web_ray_at answers.
EMSCRIPTEN_KEEPALIVE const char* tolix_web_ray(int row, int column) {
    Session& s = session();
    Json json;
    if (s.last) {
        s.last->ray_at_json(json, row, column);
    } else {
        json.raw("null");
    }
    return ok(s, json);
}

}  // extern "C"
