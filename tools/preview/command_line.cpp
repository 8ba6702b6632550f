#include "tools/preview/command_line.h"

#include <cstdio>
#include <deque>
#include <string>

#include <CLI/CLI.hpp>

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
                {"pixels", "PIXELS"}, {"arcseconds", "ARCSEC"}};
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
};

ViewOnCommandLine add_view(CLI::App& app, const ViewDescription& view, std::deque<std::string>& texts) {
    ViewOnCommandLine added{&view, &app, {}};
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
    for (std::size_t i = 0; i < chosen->options.size(); ++i) {
        const CLI::Option* option = chosen->options[i];
        if (option->count() == 0) {
            continue;
        }
        const OptionInfo& o = chosen->view->options[i];
        const std::vector<std::string>& results = option->results();
        parsed.given.push_back({o.name, o.rule.kind == OptionKind::flag ? "on" : results.empty() ? "" : results.back()});
    }
    return parsed;
}

void report_problem(const OptionProblem& problem) {
    std::fprintf(stderr, "tolix-preview: --%s: %s\n", problem.option.c_str(), one_line(problem.reason).c_str());
}

}  // namespace tolix::preview
