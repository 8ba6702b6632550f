// Every view of the registry through the one interface the front ends use: found by its
// name, its values read and refused by its table, its progress ending where it said it would,
// its CSV counted as it was written, and a run told to stop stopping at its next check.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tools/kit/host_session.h"
#include "tools/kit/json_writer.h"
#include "tools/kit/progress.h"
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
        const std::int64_t total = run->size().steps;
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

// How many times a run's progress is told, when it always answers to go on.
int tells_of_a_whole_run(const View& view, const GivenValues& given) {
    HostSession host;
    const std::unique_ptr<ViewRun> run = prepared(host, view, given);
    int tells = 0;
    RunRequest request;
    request.progress = [&tells](std::int64_t, std::int64_t) { return ++tells > 0; };
    run->run(host, request);
    return tells;
}

TEST(Views, ARunToldToStopStopsAtItsNextCheckInEveryStage) {
    // The beam between rows; the pupils between blocks of module calls, wherever the run is:
    // the pupils across the band, the response, the base-angle and the pair solvers.
    const std::vector<std::pair<const View*, GivenValues>> cases = {
        {find_view("beam"), {{"rays", "101"}}},
        {find_view("pupils"),
         {{"pupil-rays", "41"}, {"preset", "two-glasses"}, {"separation", "120"}, {"band", "0.6:0.9:6"}}},
    };
    for (const auto& [view, given] : cases) {
        SCOPED_TRACE(view->name());
        const int whole = tells_of_a_whole_run(*view, given);
        ASSERT_GE(whole, 8);
        for (const int stop_at : {1, 2, whole / 4, whole / 2, 3 * whole / 4, whole - 1}) {
            SCOPED_TRACE(stop_at);
            HostSession host;
            const std::unique_ptr<ViewRun> run = prepared(host, *view, given);
            int tells = 0;
            int tells_after_stop = 0;
            RunRequest request;
            request.progress = [&](std::int64_t, std::int64_t) {
                tells_after_stop += tells >= stop_at ? 1 : 0;
                return ++tells < stop_at;
            };
            EXPECT_THROW(run->run(host, request), RunStopped);
            EXPECT_EQ(tells, stop_at);
            EXPECT_EQ(tells_after_stop, 0);
        }
    }
}

TEST(Views, AMonteCarloToldToStopKeepsTheDrawsItMade) {
    HostSession host;
    const View& view = tolix::pupil_view::view();
    GivenValues given = small_run(view);
    const std::unique_ptr<ViewRun> before_the_draws = prepared(host, view, given);
    given.push_back({"draws", "5000"});
    const std::unique_ptr<ViewRun> run = prepared(host, view, given);
    ASSERT_NE(run, nullptr);
    // The steps before the Monte Carlo: those of the same run with 20 draws, less the 20.
    const std::int64_t draws_begin = before_the_draws->size().steps;
    RunRequest request;
    std::int64_t tells_after_stop = 0;
    bool stopped = false;
    request.progress = [&](std::int64_t done, std::int64_t) {
        tells_after_stop += stopped ? 1 : 0;
        stopped = stopped || done > draws_begin + 100000;  // some hundred draws are done
        return !stopped;
    };
    run->run(host, request);
    const auto& tolerance = tolix::pupil_view::pupil_run(*run).answer.tolerance;
    ASSERT_TRUE(tolerance.has_value());
    EXPECT_TRUE(tolerance->stopped);
    EXPECT_GT(tolerance->draws_done, 100);
    EXPECT_LT(tolerance->draws_done, 5000);
    EXPECT_EQ(tells_after_stop, 0);
}

}  // namespace
