/*
 * Offers the pupil bench as a view that a host can run, for files, for the terminal and for the
 * page. PupilView supplies the option table and the defaults and makes a PupilRunOfView, which
 * holds the options and, once run() has been called, the one traced result. The picture, the JSON,
 * the report and the page's cells are each made from that kept result through done(), so asking
 * for them before the run throws. pupil_run gives other code the same result.
 */
#include "tools/pupil_view/pupil_view.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/number_text.h"
#include "tools/pupil_view/pupil_csv.h"
#include "tools/pupil_view/pupil_json.h"
#include "tools/pupil_view/pupil_picture.h"
#include "tools/pupil_view/pupil_tables.h"

namespace tolix::pupil_view {

namespace {

// Cells go out as the strings already formatted for the terminal, so the page does no rounding of
// its own and cannot differ from it.
void text_table_json(Json& json, const TextTable& t) {
    json.raw("{").key("id").string(t.id).key("title").string(t.title).key("header").strings(t.header);
    json.key("rows").raw("[");
    for (const std::vector<std::string>& row : t.rows) {
        json.item().strings(row);
    }
    json.raw("]}");
}

class PupilRunOfView final : public ViewRun {
public:
    explicit PupilRunOfView(PupilViewOptions options) : options_(std::move(options)) {}

    std::vector<OutputFile> output_files() const override {
        // The picture is always in the list; JSON and CSV join when a path was given. The last
        // field marks those meant for standard output.
        std::vector<OutputFile> files{{OutputKind::picture, "output", options_.output, "picture"}};
        if (!options_.json.empty()) {
            files.push_back({OutputKind::json, "json", options_.json, "json", options_.json == standard_output});
        }
        if (!options_.csv.empty()) {
            files.push_back({OutputKind::csv, "csv", options_.csv, "csv", options_.csv == standard_output});
        }
        return files;
    }
    std::string progress_label() const override { return "pupil bench"; }
    // Worked out from the options alone, so it can be asked before the run.
    RunSize size() const override { return run_size(options_.bench); }

    void run(HostSession& host, const RunRequest& request) override {
        // The result has to be kept before the CSV is made, as pupil_csv reads it from there.
        run_ = run_pupils(host, options_, request.progress);
        // The CSV is built just when the request has somewhere to send it. Its lines are counted
        // here because the text itself is not kept.
        if (request.csv) {
            const std::string text = pupil_csv(*run_);
            for (const char c : text) {
                csv_lines_ += c == '\n' ? 1 : 0;
            }
            request.csv(text);
        }
    }

    std::string picture() const override { return pupil_picture(done()); }
    std::string json() const override { return pupil_json(done()); }
    // The tables, then a blank line before the files written.
    void print_report(std::FILE* out) const override {
        print_pupil_tables(out, pupil_tables(done()));
        std::fputc('\n', out);
    }

    void placement_fields(Json& json) const override {
        const pupils::PupilOptions& b = options_.bench;
        // A run of exactly inline_pupil_calls steps does not yet count as large. limits_json tells
        // the page the same limit.
        json.key("large").boolean(size().steps > inline_pupil_calls);
        json.key("job").string(std::string("tracing the pupils") +
                               (b.tolerance ? " and " + number_text::count(b.draws, "draw") + " of the Monte Carlo"
                                            : "") +
                               " in the worker");
    }

    // The cells of its printed tables and each panel's picture. The whole picture and the
    // JSON, which the page offers as files, follow from the run kept (page_file).
    void page_json(Json& json) override {
        const PupilRun& run = done();
        const pupils::BenchAnswer& a = run.answer;
        json.raw("{").key("description").string(run.description);
        const std::string images = number_text::count(static_cast<std::int64_t>(a.pupils.pupils.size()), "pupil image");
        json.key("summary").string(images + " traced" +
                                   (a.tolerance ? ", " + number_text::count(a.tolerance->draws_done, "draw") +
                                                      " of the Monte Carlo"
                                                : ""));
        json.key("changed").string(run.changed);
        values_json(json, view_table(), run.options);
        // Held in a local so the loops below and the warnings read one set of tables, built once.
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
    }

    // One less than the line ends counted in run(), so 13 of them are reported as 12. The figure
    // has a meaning only after a run that was asked for its CSV.
    void csv_count_json(Json& json) const override { json.key("lines").number(static_cast<double>(csv_lines_ - 1)); }

    // Makes the file anew from the kept run, without tracing again. A kind other than these two
    // gives nullopt, which leaves the answer to the caller.
    std::optional<std::string> page_file(std::string_view kind) const override {
        if (kind == "svg") {
            return picture();
        }
        if (kind == "json") {
            return json();
        }
        return std::nullopt;
    }

    const PupilRun& done() const {
        if (!run_) {
            // A logic_error, because asking too early is a mistake in the calling code and not
            // something a user's input can cause.
            throw std::logic_error("the pupil view's outputs were asked for before its run");
        }
        return *run_;
    }

private:
    PupilViewOptions options_;
    std::optional<PupilRun> run_;
    std::int64_t csv_lines_ = 0;
};

class PupilView final : public TableView<PupilViewOptions> {
public:
    void limits_json(Json& json) const override {
        json.key("inline_pupil_calls").number(static_cast<double>(inline_pupil_calls));
    }

protected:
    const ViewTable<PupilViewOptions>& table() const override { return view_table(); }
    // The session is not used: the defaults are the same for every host.
    PupilViewOptions defaults(HostSession&) const override { return PupilViewOptions{}; }
    std::unique_ptr<ViewRun> make_run(PupilViewOptions options) const override {
        return std::make_unique<PupilRunOfView>(std::move(options));
    }
};

}  // namespace

const View& view() {
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // good.
    static const PupilView pupils;
    return pupils;
}

const PupilRun& pupil_run(const ViewRun& run) {
    // Casting the pointer gives null for a run of another view, which is then reported in words;
    // casting a reference would throw a bare bad_cast. The result belongs to the run and must not
    // be used after it is gone.
    const auto* ours = dynamic_cast<const PupilRunOfView*>(&run);
    if (ours == nullptr) {
        throw std::logic_error("not a run of the pupil view");
    }
    return ours->done();
}

}  // namespace tolix::pupil_view
