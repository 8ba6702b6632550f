#include "tools/preview/command_line.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/kit/design.h"
#include "tools/kit/nearest_names.h"

namespace tolix::preview {

namespace {

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// What the help shows in place of the value.
std::string type_name(const OptionInfo& o) {
    switch (o.rule.kind) {
        case OptionKind::number: {
            static const std::pair<const char*, const char*> by_unit[] = {
                {"degrees", "DEGREES"}, {"length units", "LENGTH"}, {"millimetres", "MM"}, {"micrometres", "UM"},
                {"metres", "METRES"}, {"pixels", "PIXELS"}, {"arcseconds", "ARCSEC"}};
            for (const auto& [unit, name] : by_unit) {
                if (o.unit == unit) {
                    return name;
                }
            }
            return "NUMBER";
        }
        case OptionKind::whole: return "N";
        case OptionKind::choice: {
            if (o.rule.list) {
                return "LIST";
            }
            std::string words;
            for (const std::string& c : o.rule.choices) {
                words += (words.empty() ? "" : "|") + c;
            }
            return words;
        }
        case OptionKind::flag: return "";
        case OptionKind::text: return o.rule.text_is == ValueRule{}.text_is ? "FILE" : "TEXT";
        case OptionKind::tuple: {
            std::string shape;
            for (std::size_t i = 0; i < o.rule.part_names.size(); ++i) {
                shape += (i == 0 ? "" : o.rule.separator) + o.rule.part_names[i];
            }
            return shape;
        }
    }
    return "";
}

// What --help says of an option: for a host's table entry its name there and the entry,
// then what it does.
std::string description(const OptionInfo& o) {
    const std::string entry = host_entry(o);
    return (entry.empty() ? "" : o.label + " (" + entry + "), ") + o.summary + (o.help.empty() ? "" : "; " + o.help);
}

// One view's options on the app (the top level or a subcommand): each one's text lands in
// `texts`, whose elements stay where they are.
struct ViewOnCommandLine {
    const ViewDescription* view;
    CLI::App* app;
    std::vector<CLI::Option*> options;  // one per option of the view
    CLI::Option* design = nullptr;      // --design, for a view that takes one
    std::string* design_path = nullptr;
};

// --design FILE, for a view whose JSON is a design: the file's options as if typed in its place.
void add_design(ViewOnCommandLine& added, std::deque<std::string>& texts) {
    added.design_path = &texts.emplace_back();
    added.design = added.app
                       ->add_option("--design", *added.design_path,
                                    "the options of a JSON this view wrote (--json), as if typed in its place: "
                                    "options after it win over the file's, the file's override those before it; "
                                    "an option the file lacks (a design from an earlier version) keeps its default")
                       ->type_name("FILE")
                       ->group("Design");
}

ViewOnCommandLine add_view(CLI::App& app, const ViewDescription& view, std::deque<std::string>& texts) {
    ViewOnCommandLine added{&view, &app, {}};
    if (view.takes_design) {
        add_design(added, texts);
    }
    for (std::size_t i = 0; i < view.options.size(); ++i) {
        const OptionInfo& o = view.options[i];
        std::string group;
        for (const OptionGroup& g : view.groups) {
            if (g.name == o.group) {
                group = g.title;
            }
        }
        const std::string names = (o.short_name != 0 ? std::string("-") + o.short_name + "," : std::string()) + "--" + o.name;
        CLI::Option* option = nullptr;
        if (o.rule.kind == OptionKind::flag) {
            const std::string text = description(o);
            option = app.add_flag(names, text);
        } else {
            // A value may be missing ("--rays" at the end, or followed by "-o"): it is then
            // empty, and the option table answers for it as for a page's empty field.
            const std::string& fallback = view.defaults[i];
            option = app.add_option(names, texts.emplace_back(),
                                    description(o) + (fallback.empty() ? "" : " [default: " + fallback + "]"))
                         ->type_name(type_name(o))
                         ->expected(0, 1);
        }
        option->group(group);
        added.options.push_back(option);
    }
    return added;
}

bool is_option_word(const std::string& word) {
    // "-5" or "-.5" is a value (a negative number), not an option; "--" ends the options.
    const bool number = word.size() > 1 && (word[1] == '.' || (word[1] >= '0' && word[1] <= '9'));
    return word.size() > 1 && word[0] == '-' && word != "--" && !number;
}

// How a view is asked for: "tolix-preview" for the first, "tolix-preview pupils" for another.
std::string command_of(const ViewOnCommandLine& view, const std::vector<ViewOnCommandLine>& added) {
    return view.app == added.front().app ? "tolix-preview" : "tolix-preview " + view.view->name;
}

// An option word the view does not have ("--angel-b1", "--rays=5"): the view that has it, or
// the view's nearest names.
std::string unknown_option(const std::string& word, const ViewOnCommandLine& view,
                           const std::vector<ViewOnCommandLine>& added) {
    const std::string given = word.substr(0, word.find('='));
    const std::string name = given.substr(std::min(given.find_first_not_of('-'), given.size()));
    std::string problem = "unknown option " + given + (view.app == added.front().app ? "" : " for " + view.view->name);
    for (const ViewOnCommandLine& other : added) {
        const std::vector<OptionInfo>& options = other.view->options;
        const auto has_it = [&](const OptionInfo& o) { return o.name == name; };
        const bool has = std::any_of(options.begin(), options.end(), has_it) ||
                         (name == "design" && other.view->takes_design);
        if (other.app != view.app && has) {
            return problem + ": --" + name + " is an option of the " + other.view->name + " view (" +
                   command_of(other, added) + " --" + name + ")";
        }
    }
    std::vector<std::string> names{"help"};
    if (view.view->takes_design) {
        names.emplace_back("design");
    }
    for (const OptionInfo& o : view.view->options) {
        names.push_back(o.name);
    }
    std::vector<std::string> near = name.empty() ? std::vector<std::string>{} : nearest_names(name, names);
    for (std::string& n : near) {
        n = "--" + n;
    }
    return problem + (near.empty() ? "" : ": did you mean " + one_of(near) + "?");
}

// A word that is no option: at the top level perhaps a mistyped view.
std::string stray_word(const std::string& word, const ViewOnCommandLine& view,
                       const std::vector<ViewOnCommandLine>& added) {
    const bool top = view.app == added.front().app;
    std::vector<std::string> views;
    for (std::size_t v = 1; top && v < added.size(); ++v) {
        views.push_back(added[v].view->name);
    }
    const std::vector<std::string> near = nearest_names(word, views);
    return "unexpected argument " + word + (top ? "" : " for " + view.view->name) +
           (near.empty() ? "" : ": did you mean the view " + one_of(near) + "?");
}

// What the parser did not expect, in each view's words (the value after an unknown option
// is that option's, not named again). Empty when the parser left no words over.
std::string unexpected_words(const std::vector<ViewOnCommandLine>& added) {
    std::string text;
    for (const ViewOnCommandLine& view : added) {
        bool after_unknown_option = false;
        for (const std::string& word : view.app->remaining(false)) {
            std::string problem;
            if (is_option_word(word)) {
                problem = unknown_option(word, view, added);
                after_unknown_option = word.find('=') == std::string::npos;
            } else if (!std::exchange(after_unknown_option, false)) {
                problem = stray_word(word, view, added);
            }
            if (!problem.empty()) {
                text += (text.empty() ? "" : "; ") + problem;
            }
        }
    }
    return text;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, char** argv, const std::vector<ViewDescription>& views) {
    CLI::App app{views.front().summary, "tolix-preview"};
    app.get_formatter()->column_width(36);
    std::deque<std::string> texts;
    std::vector<ViewOnCommandLine> added{add_view(app, views.front(), texts)};
    for (std::size_t v = 1; v < views.size(); ++v) {
        CLI::App* sub = app.add_subcommand(views[v].name, views[v].summary);
        added.push_back(add_view(*sub, views[v], texts));
    }

    ParsedCommandLine parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        parsed.stop = 0;
        return parsed;
    } catch (const CLI::ExtrasError& e) {
        // A mistyped option or view: the nearest names, in place of the parser's words.
        const std::string unexpected = unexpected_words(added);
        const std::string text = one_line(unexpected.empty() ? e.what() : unexpected);
        std::fprintf(stderr, "tolix-preview: %s (see --help)\n", text.c_str());
        parsed.stop = usage_error;
        return parsed;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "tolix-preview: %s (see --help)\n", one_line(e.what()).c_str());
        parsed.stop = usage_error;
        return parsed;
    }
    const ViewOnCommandLine* chosen = &added.front();
    for (const ViewOnCommandLine& a : added) {
        if (a.app != &app && a.app->parsed()) {
            chosen = &a;
        }
    }
    parsed.view = chosen->view->name;
    // Where --design came, last, among the options as they were parsed: an option whose last
    // word comes after it wins over the file.
    const std::vector<CLI::Option*>& order = chosen->app->parse_order();
    const auto last_at = [&order](const CLI::Option* option) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            at = order[k] == option ? k + 1 : at;
        }
        return at;  // 0: not given
    };
    const std::size_t design_at = chosen->design != nullptr ? last_at(chosen->design) : 0;
    GivenValues before, after;
    for (std::size_t i = 0; i < chosen->options.size(); ++i) {
        const CLI::Option* option = chosen->options[i];
        if (option->count() == 0) {
            continue;
        }
        const OptionInfo& o = chosen->view->options[i];
        const std::vector<std::string>& results = option->results();
        (design_at != 0 && last_at(option) > design_at ? after : before)
            .push_back({o.name, o.rule.kind == OptionKind::flag ? "on" : results.empty() ? "" : results.back()});
    }
    if (design_at == 0) {
        parsed.given = std::move(before);
        return parsed;
    }
    parsed.design = *chosen->design_path;
    if (chosen->design->count() > 1) {
        std::fprintf(stderr, "tolix-preview: --design given twice: give one design file (see --help)\n");
        parsed.stop = usage_error;
        return parsed;
    }
    const DesignRead design = design_of_file(*chosen->view, parsed.design);
    if (const DesignRefused* refused = std::get_if<DesignRefused>(&design)) {
        std::fprintf(stderr, "tolix-preview: --design '%s': %s\n", parsed.design.c_str(),
                     one_line(refused->reason).c_str());
        parsed.stop = usage_error;
        return parsed;
    }
    auto with = with_design(before, std::get<Design>(design), after);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&with)) {
        parsed.from_design = {problem->option};
        report_problem(*problem, parsed);
        parsed.stop = usage_error;
        return parsed;
    }
    WithDesign& given = std::get<WithDesign>(with);
    parsed.given = std::move(given.given);
    parsed.from_design = std::move(given.from_design);
    parsed.defaults_taken = std::move(given.defaults_taken);
    return parsed;
}

void report_problem(const OptionProblem& problem, const ParsedCommandLine& command_line) {
    const std::string from = names(command_line.from_design, problem.option)
                                 ? " (from --design '" + command_line.design + "')"
                                 : "";
    std::fprintf(stderr, "tolix-preview: --%s: %s%s\n", problem.option.c_str(), one_line(problem.reason).c_str(),
                 from.c_str());
}

void print_design_note(std::FILE* out, const ParsedCommandLine& command_line) {
    const std::vector<std::string>& left_out = command_line.defaults_taken;
    if (left_out.empty()) {
        return;
    }
    constexpr std::size_t named = 6;  // a design of long ago lacks many: the first few, and a count
    std::string options;
    for (std::size_t i = 0; i < left_out.size() && i < named; ++i) {
        options += (i == 0 ? "--" : ", --") + left_out[i];
    }
    if (left_out.size() > named) {
        options += " and " + std::to_string(left_out.size() - named) + " more options";
    }
    std::fprintf(out, "%sdesign '%s' holds no %s: %s\n", out == stderr ? "tolix-preview: " : "",
                 command_line.design.c_str(), options.c_str(),
                 left_out.size() == 1 ? "it keeps its default" : "they keep their defaults");
}

}  // namespace tolix::preview
