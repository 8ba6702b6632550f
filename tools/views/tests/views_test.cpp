// Every view of the registry through the one interface the front ends use: found by its
// name, its values read and refused by its table, its progress ending where it said it would,
// its CSV counted as it was written, and a run told to stop stopping where it can.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "tools/kit/host_session.h"
#include "tools/kit/json_writer.h"
#include "tools/kit/view.h"
#include "tools/pupil_view/pupil_view.h"
#include "tools/views/views.h"

namespace {

using namespace tolix::kit;
using tolix::views::every_view;
using tolix::views::find_view;

// Small runs of each view, so that every view runs in a few milliseconds.
GivenValues small_run(const View& view) {
    if (view.name() == "beam") {
        return {{"rays", "11"}};
    }
    return {{"pupil-rays", "9"}, {"band", "0.6:0.9:1"}, {"modulation-points", "40"}, {"sweep-tips", "3"},
            {"tolerance", "on"}, {"draws", "20"}};
}

std::unique_ptr<ViewRun> prepared(HostSession& host, const View& view, const GivenValues& given) {
    PreparedRun p = view.prepare(host, given);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&p)) {
        ADD_FAILURE() << view.name() << ": " << problem->option << ": " << problem->reason;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<ViewRun>>(p));
}

TEST(Views, EachIsFoundByItsOwnNameAndNoOtherName) {
    ASSERT_GE(every_view().size(), 2u);
    EXPECT_EQ(every_view().front()->name(), "beam");  // the command line's default
    std::set<std::string> names;
    HostSession host;
    for (const View* view : every_view()) {
        EXPECT_TRUE(names.insert(view->name()).second) << view->name() << " twice";
        EXPECT_EQ(find_view(view->name()), view);
        const ViewDescription d = view->describe(host);
        EXPECT_EQ(d.name, view->name());
        EXPECT_EQ(d.defaults.size(), d.options.size());
    }
    EXPECT_EQ(find_view("nosuch"), nullptr);
    EXPECT_EQ(find_view(""), nullptr);
}

TEST(Views, ValuesAreReadByTheTableAndRefusedByName) {
    HostSession host;
    for (const View* view : every_view()) {
        SCOPED_TRACE(view->name());
        EXPECT_FALSE(view->check(host, {}).has_value());
        const auto unknown = view->check(host, {{"no-such-option", "1"}});
        ASSERT_TRUE(unknown.has_value());
        EXPECT_EQ(unknown->option, "no-such-option");
        EXPECT_EQ(unknown->reason, "no such option");
        // A number option given a word: refused with the option's name, by prepare as by check.
        const ViewDescription d = view->describe(host);
        for (const OptionInfo& o : d.options) {
            if (o.rule.kind == OptionKind::number) {
                const auto refused = view->check(host, {{o.name, "0x1A"}});
                ASSERT_TRUE(refused.has_value()) << o.name;
                EXPECT_EQ(refused->option, o.name);
                const PreparedRun p = view->prepare(host, {{o.name, "0x1A"}});
                ASSERT_TRUE(std::holds_alternative<OptionProblem>(p)) << o.name;
                EXPECT_EQ(std::get<OptionProblem>(p).reason, refused->reason);
                break;
            }
        }
    }
}

TEST(Views, ProgressEndsAtTheTotalTheRunAnnouncedAndTheCsvIsCountedAsWritten) {
    for (const View* view : every_view()) {
        SCOPED_TRACE(view->name());
        HostSession host;
        const std::unique_ptr<ViewRun> run = prepared(host, *view, small_run(*view));
        ASSERT_NE(run, nullptr);
        const std::int64_t total = run->progress_total();
        std::int64_t last = -1;
        bool backwards = false;
        bool other_total = false;
        std::string csv;
        RunRequest request;
        request.progress = [&](std::int64_t done, std::int64_t told_total) {
            backwards = backwards || done < last;
            other_total = other_total || told_total != total;
            last = done;
            return true;
        };
        request.csv = [&csv](std::string_view piece) { csv += piece; };
        run->run(host, request);
        EXPECT_GT(total, 0);
        EXPECT_EQ(last, total);
        EXPECT_FALSE(backwards);
        EXPECT_FALSE(other_total);

        // The count the page shows ("rays": N or "lines": N) is the CSV's lines after its header.
        std::int64_t lines = 0;
        for (const char c : csv) {
            lines += c == '\n' ? 1 : 0;
        }
        Json json;
        json.raw("{");
        run->csv_count_json(json);
        json.raw("}");
        const std::string& text = json.text();
        const std::size_t colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << text;
        EXPECT_EQ(std::stoll(text.substr(colon + 1)), lines - 1) << text;
        EXPECT_FALSE(run->picture().empty());
    }
}

TEST(Views, ARunToldToStopStopsWhereItCan) {
    // The pupil bench's Monte Carlo stops between its blocks of draws and keeps those done.
    HostSession host;
    const View& view = tolix::pupil_view::view();
    GivenValues given = small_run(view);
    given.push_back({"draws", "5000"});
    const std::unique_ptr<ViewRun> run = prepared(host, view, given);
    ASSERT_NE(run, nullptr);
    const std::int64_t total = run->progress_total();
    RunRequest request;
    std::int64_t calls_after_stop = 0;
    bool stopped = false;
    request.progress = [&](std::int64_t done, std::int64_t) {
        calls_after_stop += stopped ? 1 : 0;
        stopped = stopped || done > total - 5000;  // the first block of draws is done
        return !stopped;
    };
    run->run(host, request);
    const auto& tolerance = tolix::pupil_view::pupil_run(*run).answer.tolerance;
    ASSERT_TRUE(tolerance.has_value());
    EXPECT_TRUE(tolerance->stopped);
    EXPECT_GT(tolerance->draws_done, 0);
    EXPECT_LT(tolerance->draws_done, 5000);
    EXPECT_EQ(calls_after_stop, 0);
}

}  // namespace
