/*
 * Turns text of "name=value" lines into changes on an existing set of preview options, stopping at
 * the first problem. Each line is trimmed, split at its first equals sign and stored by name,
 * either through a pointer to the matching number or through a branch for the other kinds. Once
 * the lines have been read, the options are checked together, so rules see the final values and
 * not the order of the lines.
 */
#include "web/web_options.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace tolix::web {

namespace {

using preview::PreviewOptions;

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    // A blank string has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The number must use up the whole text, so "1.5mm" is refused because parsing stops at the
    // "m".
    return end == text.c_str() + text.size();
}

bool parse_whole(const std::string& text, int& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno only on failure, so a stale ERANGE would otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The bounds keep the cast to int from losing digits where long is wider; on refusal out keeps
    // its old value.
    if (end != text.c_str() + text.size() || errno == ERANGE || v < -1000000000L || v > 1000000000L) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// The number a field holds, by its name; nullptr for a field that is not a number.
double* number_field(PreviewOptions& o, const std::string& name) {
    static const std::array<const char*, 3> tables = {"angle-b", "angle-db", "angle-dt"};
    std::array<std::array<double, 4>*, 3> values = {&o.angles.base_angle, &o.angles.base_offset, &o.angles.cross_tilt};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string prefix = tables[t];
        // "angle-db3" is one character longer than "angle-db" and ends in 3, so it gives element 2
        // of base_offset.
        if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.back() >= '1' && name.back() <= '4') {
            return &(*values[t])[static_cast<std::size_t>(name.back() - '1')];
        }
    }
    if (name == "index-before") return &o.index_before;
    if (name == "index-after") return &o.index_after;
    if (name == "beam-width") return &o.beam.width;
    if (name == "tilt-x") return &o.beam.tilt_x;
    if (name == "tilt-y") return &o.beam.tilt_y;
    if (name == "screen") return &o.screen_distance;
    return nullptr;
}

FieldProblem set_field(PreviewOptions& o, const std::string& name, const std::string& value) {
    if (double* number = number_field(o, name)) {
        if (!parse_number(value, *number)) {
            return {name, "not a number: '" + value + "'"};
        }
    } else if (name == "rays") {
        if (!parse_whole(value, o.beam.rays_across)) {
            return {name, "not a whole number: '" + value + "'"};
        }
    } else if (name == "beam") {
        if (value != "square" && value != "round") {
            return {name, "the beam is square or round, not '" + value + "'"};
        }
        o.beam.shape = value == "round" ? preview::BeamShape::round : preview::BeamShape::square;
    } else if (name == "mirror") {
        // Other text, an empty value included, turns the mirror off.
        o.mirror = value == "1" || value == "true" || value == "on";
    } else {
        return {name, "no such field"};
    }
    return {};
}

}  // namespace

// Writes straight into o, so lines before a refused one stay applied; when a name is repeated, the
// later line wins.
FieldProblem apply_fields(PreviewOptions& o, const std::string& fields) {
    std::istringstream lines(fields);
    std::string line;
    while (std::getline(lines, line)) {
        if (trimmed(line).empty()) {
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string name = trimmed(line.substr(0, equals));
        // A line without an equals sign is all name with an empty value, so a bare "rays" is
        // refused as not a whole number.
        const std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        if (FieldProblem p = set_field(o, name, value); !p.field.empty()) {
            return p;
        }
    }
    // The rules of the command line, which name the option: "--rays: ...".
    const std::string problem = preview::check_options(o);
    if (!problem.empty()) {
        const std::size_t colon = problem.find(": ");
        // For "--rays: ..." the colon is at 6, so the field is the 4 characters from 2, "rays",
        // and the message starts at 8.
        return {problem.substr(2, colon - 2), problem.substr(colon + 2)};
    }
    return {};
}

}  // namespace tolix::web
