// The registry of views: every view the front ends offer, in the order they offer them (the
// first is the command line's default and the page's first view). The command line, the page's
// module and their tests loop over it; no front end names a view.
#pragma once

#include <span>
#include <string_view>

#include "tools/kit/view.h"

namespace tolix::views {

std::span<const kit::View* const> every_view();

// The view of that name, or none.
const kit::View* find_view(std::string_view name);

}  // namespace tolix::views
