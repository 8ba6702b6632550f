/*
 * Reads a design back from JSON and merges it with the values given around it. A file is loaded up
 * to the byte limit and passed on as text; the text is parsed, its option names are checked
 * against the view, and each value is turned into option text. A fault in the design's form
 * refuses it whole, while a value of the wrong kind is stored with its reason, and with_design
 * reports it only if nothing given later overrides it.
 */
#include "tools/kit/design.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/kit/json_writer.h"
#include "tools/kit/nearest_names.h"
#include "tools/kit/number_text.h"
#include "tools/kit/option_json.h"

namespace tolix::kit {

namespace {

// A name from the file as a message shows it: in double quotes, its control characters
// escaped (nothing of the file reaches a terminal unescaped), a long one cut.
std::string quoted_name(const std::string& name) {
    // Counted in bytes before escaping: a name of 70 bytes shows its first 64 and three dots, and
    // its escapes may lengthen that.
    constexpr std::size_t longest = 64;
    Json json;
    json.string(name.size() > longest ? name.substr(0, longest) + "..." : name);
    return json.text();
}

const OptionInfo* option_named(const ViewDescription& view, std::string_view name) {
    for (const OptionInfo& o : view.options) {
        if (o.name == name) {
            return &o;
        }
    }
    return nullptr;
}

std::string unknown_option(const ViewDescription& view, const std::string& name, int line) {
    std::vector<std::string> names;
    for (const OptionInfo& o : view.options) {
        // Suggest only options a design may hold; design_of_text would refuse the others as well.
        if (o.in_page) {
            names.push_back(o.name);
        }
    }
    std::vector<std::string> near = nearest_names(name, names);
    for (std::string& n : near) {
        n = quoted_name(n);
    }
    return "the design names " + quoted_name(name) + " (line " + std::to_string(line) + "), which is no option of the " +
           view.name + " view" +
           (near.empty() ? "" : ": did you mean " + one_of(near) + "?");
}

bool holds(const std::vector<DesignValue>& values, std::string_view option) {
    for (const DesignValue& v : values) {
        if (v.option == option) {
            return true;
        }
    }
    return false;
}

}  // namespace

JsonLimits design_limits() {
    JsonLimits limits;
    limits.keep_depth = 3;  // the text's object, its options, an option's value, a tuple's numbers
    return limits;
}

std::optional<DesignRefused> refuse_length(std::size_t bytes) {
    const std::size_t limit = design_limits().max_bytes;
    // A text of exactly the limit still passes; design_of_file's loop relies on the same bound.
    if (bytes <= limit) {
        return std::nullopt;
    }
    return DesignRefused{"longer than " + number_text::whole(static_cast<std::int64_t>(limit)) +
                         " bytes: no design a view writes is"};
}

DesignRead design_of_text(const ViewDescription& view, std::string_view text) {
    auto read = read_json(text, design_limits());
    if (const JsonError* e = std::get_if<JsonError>(&read)) {
        return DesignRefused{"not JSON: line " + std::to_string(e->line) + ", column " + std::to_string(e->column) +
                             ": " + e->reason};
    }
    // root and the option pointers below point into read, which must outlive them.
    const JsonValue& root = std::get<JsonValue>(read);
    if (root.kind != JsonKind::object) {
        return DesignRefused{"not a design: the JSON is " + json_kind_words(root) +
                             ", not an object with the options in \"options\""};
    }
    const JsonValue* options = root.member("options");
    if (options == nullptr) {
        return DesignRefused{"not a design: no \"options\" object (the " + view.name + " view's JSON holds one)"};
    }
    if (options->kind != JsonKind::object) {
        return DesignRefused{"not a design: its \"options\" (line " + std::to_string(options->line) + ") is " +
                             json_kind_words(*options) + ", not an object"};
    }
    // Names are checked in a pass of their own, before any value is converted, so one unknown name
    // refuses the design whatever its values are.
    for (const auto& [name, value] : options->members) {
        const OptionInfo* option = option_named(view, name);
        if (option == nullptr) {
            return DesignRefused{unknown_option(view, name, value.line)};
        }
        if (!option->in_page) {
            return DesignRefused{"the design names " + quoted_name(name) + " (line " + std::to_string(value.line) +
                                 "), which a design does not hold: a run's output files and picture are "
                                 "given where it runs"};
        }
    }
    Design design;
    // Walking the view's options rather than the file's members puts the values in the view's
    // order and finds the options the file lacks.
    for (const OptionInfo& o : view.options) {
        if (!o.in_page) {
            continue;
        }
        const JsonValue* value = options->member(o.name);
        if (value == nullptr) {
            design.left_out.push_back(o.name);
            continue;
        }
        auto text = option_text_of_json(o.rule, o.unit, *value);
        if (const JsonValueRefused* refused = std::get_if<JsonValueRefused>(&text)) {
            // The reason is kept instead of returned, because a value given after the design may
            // still replace this one.
            design.values.push_back({o.name, "", refused->reason});
        } else {
            design.values.push_back({o.name, std::get<std::string>(std::move(text)), ""});
        }
    }
    // The view's check gets the converted values and the names left out; an option whose value was
    // refused appears in neither list.
    if (view.older_design) {
        GivenValues values;
        for (const DesignValue& v : design.values) {
            if (v.refused.empty()) {
                values.push_back({v.option, v.text});
            }
        }
        if (auto reason = view.older_design(values, design.left_out)) {
            return DesignRefused{*reason};
        }
    }
    return design;
}

DesignRead design_of_file(const ViewDescription& view, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return DesignRefused{std::string("cannot read it: ") + std::strerror(errno)};
    }
    const std::size_t limit = design_limits().max_bytes;
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    // Reading stops once the text passes the limit, so an oversized file costs at most one buffer
    // more than the limit in memory. The length check comes first, so no further read is made
    // then.
    while (text.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        return DesignRefused{std::string("cannot read it: ") + std::strerror(error)};
    }
    if (auto refused = refuse_length(text.size())) {
        return *refused;
    }
    return design_of_text(view, text);
}

std::variant<WithDesign, OptionProblem> with_design(const GivenValues& before, const Design& design,
                                                    const GivenValues& after) {
    WithDesign with;
    for (const GivenValue& g : before) {
        // An earlier value survives only if neither the design nor the later values name its
        // option. A refused design value counts as held, so an earlier value does not stand in for
        // it.
        if (!holds(design.values, g.option) && !was_given(after, g.option)) {
            with.given.push_back(g);
        }
    }
    for (const DesignValue& v : design.values) {
        // This test must precede the one for a refused value, or an overridden bad value would
        // still stop the run. With 1 given before, 2 in the design and 3 after, only the 3 is
        // kept.
        if (was_given(after, v.option)) {
            continue;
        }
        if (!v.refused.empty()) {
            return OptionProblem{v.option, v.refused};
        }
        with.given.push_back({v.option, v.text});
        with.from_design.push_back(v.option);
    }
    with.given.insert(with.given.end(), after.begin(), after.end());
    for (const std::string& option : design.left_out) {
        if (!was_given(before, option) && !was_given(after, option)) {
            with.defaults_taken.push_back(option);
        }
    }
    return with;
}

}  // namespace tolix::kit
