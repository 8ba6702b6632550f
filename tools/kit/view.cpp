/*
 * Gives a run's shared page replies: the placement object built around the view's own
 * placement_fields, and the default answers where a view offers no file or rays.
 */
#include "tools/kit/view.h"

namespace tolix::kit {

void ViewRun::placement_json(Json& json) const {
    json.raw("{");
    placement_fields(json);
    if (const RunSize s = size(); is_long(s)) {
        json.key("size").string(size_text(s));
    }
    json.raw("}");
}

std::optional<std::string> ViewRun::page_file(std::string_view) const { return std::nullopt; }

void ViewRun::ray_under_json(Json& json, double, double) const { json.raw("null"); }

void ViewRun::ray_at_json(Json& json, int, int) const { json.raw("null"); }

}  // namespace tolix::kit
