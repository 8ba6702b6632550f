/*
 * Traces three rays each for facets 1 and 3 and returns their paths in the plane's frame, leaving
 * out a facet that has no image focus.
 */
#include "tools/pupils/side_view.h"

#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

std::vector<SideRay> side_view_rays(const BenchModel& model) {
    StackTracer tracer(model);
    const PyramidTurn& plane = tracer.turn();
    const auto foci = image_foci(tracer, split_circle(tracer, {0.0, 0.0}, model.light.focus_offset, focus_circle_points,
                                                      ArcEnds::halved));
    const double radius = 0.5 * pupil_grid_diameter(model.light);
    std::vector<SideRay> rays;
    for (int facet : {1, 3}) {
        const auto& focus = foci[static_cast<std::size_t>(facet - 1)];
        if (!focus) {
            continue;
        }
        for (double x : {-radius, 0.0, radius}) {
            SideRay ray{facet, x, RayLoss::none, {}};
            // The start is set in the plane's frame and turned into the bench's for the tracer;
            // the path is turned back below, so its y shows how far a ray strays from the plane.
            const Vec3 start = plane.out_of_pyramid({x, 0.0, 0.0});
            ray.loss = tracer.trace(tracer.ray_start({start.x, start.y}, *focus), tracer.focal_point(*focus), &ray.path).loss;
            for (Vec3& p : ray.path) {
                p = plane.into_pyramid(p);
            }
            rays.push_back(std::move(ray));
        }
    }
    return rays;
}

}  // namespace tolix::pupils
