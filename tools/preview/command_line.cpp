#include "tools/preview/command_line.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// How far apart two names are: the fewest letters put in, taken out, changed or swapped
// with the next one that make one the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        before.swap(last);
        last.swap(row);
    }
    return last[b.size()];
}

// The names nearest to a mistyped one, in the order given: those the fewest edits away,
// when that is at most a third of its letters (or two).
std::vector<std::string> nearest_names(std::string_view typed, const std::vector<std::string>& names) {
    constexpr std::size_t longest_name = 64;  // beyond this no name is near
    std::vector<std::string> found;
    if (typed.size() > longest_name) {
        return found;
    }
    std::size_t best = std::max<std::size_t>(2, typed.size() / 3);
    for (const std::string& name : names) {
        const std::size_t d = edit_distance(typed, name);
        if (d < best) {
            best = d;
            found.clear();
        }
        if (d == best) {
            found.push_back(name);
        }
    }
    return found;
}

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return text;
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
        if (other.app != view.app && std::any_of(options.begin(), options.end(), has_it)) {
            return problem + ": --" + name + " is an option of the " + other.view->name + " view (" +
                   command_of(other, added) + " --" + name + ")";
        }
    }
    std::vector<std::string> names{"help"};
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
