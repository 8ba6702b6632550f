// The page's fields as preview options: each named after the command-line option it
// mirrors ("angle-b1", "rays", ...), given as text, checked by the same rules.
#pragma once

#include <string>

#include "tools/preview/preview_options.h"

namespace tolix::web {

struct FieldProblem {
    std::string field;    // the field's name, "" when all is well
    std::string message;  // why it is refused
};

// `fields`: one "name=value" per line. Fields not given keep `o`'s values.
FieldProblem apply_fields(preview::PreviewOptions& o, const std::string& fields);

}  // namespace tolix::web
