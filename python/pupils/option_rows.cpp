/*
 * Turns the rows of the pupil view's option table, and the values read through them, into Python
 * objects. Both the table's description and a run's used values walk the same rows: each row reads
 * its value out of an options struct, and the row's rule then decides which Python type that value
 * becomes. Python objects are built throughout, so callers must hold the interpreter's lock.
 */
#include "option_rows.h"

#include <pybind11/stl.h>

#include <cstdint>
#include <string>

namespace py = pybind11;

namespace tolix::python::pupils {

namespace {

using kit::OptionKind;
using kit::OptionValue;
using kit::ValueRule;

// Both kinds arrive as a double; a whole one is cast so that 4.0 reaches Python as 4. The cast
// drops any fraction and needs a value that fits 64 bits.
py::object number_object(OptionKind kind, double v) {
    if (kind == OptionKind::whole) {
        return py::int_(static_cast<std::int64_t>(v));
    }
    return py::float_(v);
}

}  // namespace

py::object option_object(const ValueRule& rule, const OptionValue& value) {
    // Tested before the kind, so a value left out is None whatever its rule.
    if (value.none) {
        return py::none();
    }
    switch (rule.kind) {
        case OptionKind::number:
        case OptionKind::whole: return number_object(rule.kind, value.number);
        case OptionKind::flag: return py::bool_(value.flag);
        case OptionKind::choice:
        case OptionKind::text: return py::str(value.text);
        case OptionKind::tuple: {
            py::tuple parts(value.numbers.size());
            for (std::size_t i = 0; i < value.numbers.size(); ++i) {
                // A number beyond the rule's parts becomes a float: one whole part with the
                // numbers 3 and 0.5 gives (3, 0.5).
                const OptionKind part = i < rule.parts.size() ? rule.parts[i].kind : OptionKind::number;
                parts[i] = number_object(part, value.numbers[i]);
            }
            return parts;
        }
    }
    // Reached only by a kind without a case above.
    return py::none();
}

py::dict view_table() {
    const auto& view = pupil_view::view_table();
    const pupil_view::PupilViewOptions defaults;
    py::list groups;
    for (const kit::OptionGroup& g : view.groups) {
        py::dict group;
        group["name"] = g.name;
        group["title"] = g.title;
        groups.append(group);
    }
    py::list options;
    for (const auto& row : view.options) {
        const kit::OptionInfo& o = row.info;
        // Read from default-constructed options, and used for both default and default_text, so
        // the two describe one value.
        const OptionValue value = row.read(defaults);
        py::list parts;
        for (const ValueRule& part : o.rule.parts) {
            parts.append(kit::option_kind_name(part.kind));
        }
        py::dict d;
        d["name"] = o.name;
        d["group"] = o.group;
        d["label"] = o.label;
        d["summary"] = o.summary;
        d["help"] = o.help;
        d["unit"] = o.unit;
        d["symbol"] = kit::unit_symbol(o.unit);
        d["kind"] = kit::option_kind_name(o.rule.kind);
        d["rule"] = kit::rule_text(o.rule, o.unit);
        d["choices"] = o.rule.choices;
        d["optional"] = o.rule.optional;
        d["parts"] = parts;
        d["part_names"] = o.rule.part_names;
        d["separator"] = o.rule.separator;
        d["default"] = option_object(o.rule, value);
        d["default_text"] = kit::value_text(o.rule, value);
        d["host_entry"] = kit::host_entry(o);
        d["in_page"] = o.in_page;
        d["sets"] = o.sets;
        options.append(d);
    }
    py::dict table;
    table["name"] = view.name;
    table["title"] = view.title;
    table["summary"] = view.summary;
    table["groups"] = groups;
    table["options"] = options;
    table["takes_design"] = view.takes_design;
    return table;
}

py::dict used_options(const pupil_view::PupilViewOptions& options) {
    py::dict used;
    for (const auto& row : pupil_view::view_table().options) {
        // A row outside the page gets no key at all, whereas an optional value left out is present
        // as None.
        if (row.info.in_page) {
            used[py::str(row.info.name)] = option_object(row.info.rule, row.read(options));
        }
    }
    return used;
}

}  // namespace tolix::python::pupils
