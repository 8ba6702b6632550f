// A view: one question the tools answer (the beam through the pyramid, the pupils on a
// detector), as every front end sees it. Its name and option table, a run from the values a
// front end was given (with progress, and a stop where the run can stop), and the run's
// outputs: its table (printed, or as the page shows it), JSON, CSV and picture. The command
// line, the page's module and Python's pupil bench know views only through this interface;
// the registry of views (tools/views/) lists them.
//
// A front end asks a view to prepare a run from the values given (as text, each read by its
// option's rule, then checked together), opens the outputs the run's options ask for, states
// the run's size when it is long, runs it on its host session with its progress (which can stop
// it) and writes the outputs. A run makes the same calls of the module, in the
// same order, whichever front end runs it, so the answers are the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/kit/host_session.h"
#include "tools/kit/json_writer.h"
#include "tools/kit/option_table.h"
#include "tools/kit/progress.h"

namespace tolix::kit {

// Handed a run's text as it is written, piece by piece (the CSV of a million rays).
using TextSink = std::function<void(std::string_view piece)>;

// What a front end asks of one run besides its options.
struct RunRequest {
    RunProgress progress;           // may be empty; false stops the run (progress.h)
    TextSink csv;                   // when set, the run's CSV is handed here as it is written
    bool keep_ray_answers = false;  // keep what questions about single rays need after the run
                                    // (the page's pointer over the beam's facet map)
};

// The outputs a run can write, and where its options put one: a file, or standard output
// (which then holds that output instead of the printed report).
enum class OutputKind { picture, json, csv };

struct OutputFile {
    OutputKind kind;
    std::string option;               // the option that names it: "output", "json", "csv"
    std::string path;
    std::string label;                // how the command line names it after writing it: "picture", "rays"
    bool on_standard_output = false;  // the path is standard_output, and that means standard output
};

// One run of a view, prepared from values its table accepted; run once, then asked for its
// outputs.
class ViewRun {
public:
    virtual ~ViewRun() = default;

    // Before the run. The files the options ask for, in the order a front end opens them; the
    // progress bar's label; the run's size: the steps its progress counts, out of how many
    // (the progress ends at exactly this total), and about how long they take. A front end
    // states the size of a long run (is_long) before it starts.
    virtual std::vector<OutputFile> output_files() const = 0;
    virtual std::string progress_label() const = 0;
    virtual RunSize size() const = 0;

    // The run itself, on the front end's host session. Throws RunStopped when the request's
    // progress stopped it; its outputs are then not to be asked for.
    virtual void run(HostSession& host, const RunRequest& request) = 0;

    // After the run: its outputs. A view without a JSON output answers "".
    virtual std::string picture() const = 0;
    virtual std::string json() const = 0;
    // The report the command line prints on standard output, when no output goes there.
    virtual void print_report(std::FILE* out) const = 0;

    // The page's replies (web/web_api.cpp): each writes one JSON value.
    // Where the page runs it, one object: the view's placement_fields and, for a long run
    // (is_long), its size as the page states it in its bar's label ("size": "about ...").
    void placement_json(Json& json) const;
    // The run as the page shows it: every cell, note and picture. May keep what the
    // questions about single rays below need.
    virtual void page_json(Json& json) = 0;
    // How much CSV the run wrote ("rays": N, or "lines": N), the fields before its bytes.
    virtual void csv_count_json(Json& json) const = 0;
    // A file the page offers of the run ("svg", "json"), or none.
    virtual std::optional<std::string> page_file(std::string_view kind) const;
    // The ray under a point of the run's picture, or at a row and column of its grid: null
    // for a view without rays.
    virtual void ray_under_json(Json& json, double x, double y) const;
    virtual void ray_at_json(Json& json, int row, int column) const;

protected:
    // Where the page runs it ("large": in its worker) and the label of its bar there ("job"),
    // with whatever else the page reads before the run: fields of the placement's object.
    virtual void placement_fields(Json& json) const = 0;
};

// A view's options read, or why not.
using PreparedRun = std::variant<std::unique_ptr<ViewRun>, OptionProblem>;

class View {
public:
    virtual ~View() = default;

    // The subcommand's and the page's name for it: "beam", "pupils".
    virtual const std::string& name() const = 0;
    // Its options as the front ends show them, each with its default (the beam's angles are
    // the module's Defaults answer, asked of the host once per session).
    virtual ViewDescription describe(HostSession& host) const = 0;
    // The values given applied to the defaults in turn, each read by its option's rule, then
    // checked together: the first problem, or none.
    virtual std::optional<OptionProblem> check(HostSession& host, const GivenValues& given) const = 0;
    // The same, and the run they ask for.
    virtual PreparedRun prepare(HostSession& host, const GivenValues& given) const = 0;
    // The page's limits for this view, as fields of its "limits" object.
    virtual void limits_json(Json& json) const = 0;
};

// A view whose options are one struct, read and written through its option table.
template <class Options>
class TableView : public View {
public:
    const std::string& name() const override { return table().name; }
    ViewDescription describe(HostSession& host) const override { return describe_view(table(), defaults(host)); }
    std::optional<OptionProblem> check(HostSession& host, const GivenValues& given) const override {
        Options options = defaults(host);
        return apply_given(table(), options, given);
    }
    PreparedRun prepare(HostSession& host, const GivenValues& given) const override {
        Options options = defaults(host);
        if (auto problem = apply_given(table(), options, given)) {
            return *std::move(problem);
        }
        return make_run(std::move(options));
    }

protected:
    virtual const ViewTable<Options>& table() const = 0;
    virtual Options defaults(HostSession& host) const = 0;
    virtual std::unique_ptr<ViewRun> make_run(Options options) const = 0;
};

// Every option's value as a run used it, by name, as its field holds it: the page's "values".
template <class Options>
void values_json(Json& json, const ViewTable<Options>& table, const Options& used) {
    json.key("values").raw("{");
    for (const Option<Options>& o : table.options) {
        json.key(o.info.name.c_str()).string(value_text(o.info.rule, o.read(used)));
    }
    json.raw("}");
}

}  // namespace tolix::kit
