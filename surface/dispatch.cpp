#include "surface/dispatch.h"

#include "surface/prepare_call.h"
#include "surface/record_fields.h"
#include "surface/table_requests.h"
#include "surface/text_requests.h"
#include "surface/trace_requests.h"

namespace tolix::surface {

std::int32_t handle_request(RayData* ray, SurfaceData* surface, jitter::Generator& generator,
                            PyramidCache& pyramids) noexcept {
    // Runs for every request, so the generator advances on every call.
    const CallPreparation prepared = prepare_call(ray, surface, generator, pyramids);
    // Unsigned, so a negative request is just another unrecognised kind.
    const auto request = static_cast<std::uint32_t>(load_int32(surface, offsetof(SurfaceData, request)));
    const std::int32_t item_index = load_int32(surface, offsetof(SurfaceData, item_index));
    switch (request) {
    case Describe:
        answer_describe(ray, item_index);
        return 0;
    case NameParameter:
        answer_name_parameter(ray, item_index);
        return 0;
    case NameExtra:
        answer_name_extra(ray, item_index);
        return 0;
    case Sag:
        answer_sag(ray, prepared);
        return 0;
    case TraceFlat:
    case Trace:
        return trace_ray(ray, surface, prepared, request == TraceFlat ? TraceKind::flat : TraceKind::full);
    case Index:
        answer_index(ray, surface);
        return 0;
    case Defaults:
        reset_defaults(surface);
        return 0;
    default:
        return 0;  // 8, 9 and every other value do nothing
    }
}

}  // namespace tolix::surface
