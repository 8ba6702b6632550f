#include "tools/views/views.h"

#include "tools/beam_view/beam_view.h"
#include "tools/pupil_view/pupil_view.h"

namespace tolix::views {

std::span<const kit::View* const> every_view() {
    // A new view is a folder of its own (tools/<view>/, with its room in cmake/house.json) and
    // its line here.
    static const kit::View* const views[] = {
        &beam_view::view(),
        &pupil_view::view(),
    };
    return views;
}

const kit::View* find_view(std::string_view name) {
    for (const kit::View* view : every_view()) {
        if (view->name() == name) {
            return view;
        }
    }
    return nullptr;
}

}  // namespace tolix::views
