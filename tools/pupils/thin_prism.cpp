#include "tools/pupils/thin_prism.h"

#include <cmath>
#include <numbers>

namespace tolix::pupils {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
// The angle the linear estimate is probed with: the estimate is linear in it.
constexpr double probe = 1e-3;

// A face's facets as one thin prism: the mean of their four tilts (base angle plus offset).
double mean_offset_deg(const Surface& s) {
    const auto& o = s.angles.base_offset;
    return 0.25 * (o[0] + o[1] + o[2] + o[3]);
}

std::vector<double> face_tilts_rad(const BenchModel& m) {
    std::vector<double> tilts;
    for (const Surface& s : m.stack) {
        if (s.kind == SurfaceKind::pyramid) {
            const auto& b = s.angles.base_angle;
            tilts.push_back((0.25 * (b[0] + b[1] + b[2] + b[3]) + mean_offset_deg(s)) * radians_per_degree);
        }
    }
    return tilts;
}

const Surface& pyramid_face(const BenchModel& m, std::size_t face) {
    for (const Surface& s : m.stack) {
        if (s.kind == SurfaceKind::pyramid && face-- == 0) {
            return s;
        }
    }
    return m.stack.front();
}

}  // namespace

double thin_prism_landing(const BenchModel& m, const std::vector<double>& tilts_rad, double lambda_um) {
    const BenchLayout layout = bench_layout(m);
    const std::vector<Surface>& stack = m.stack;
    double y = 0.0;  // height of the centre ray, starting on facet 1's side of the apex
    double u = 0.0;  // its angle to the light's axis
    std::size_t face = 0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].kind == SurfaceKind::pyramid) {
            ++face;
        }
        if (i < layout.first_pyramid) {
            continue;
        }
        const double n1 = std::fabs(index_at(medium_before(stack, i), lambda_um));
        const double n2 = std::fabs(index_after(stack, i, lambda_um));
        if (stack[i].kind == SurfaceKind::pyramid) {
            const double alpha = tilts_rad[face - 1];
            const double side = y < 0.0 ? -1.0 : 1.0;  // facet 1 or facet 3 of this face
            // Each facet rises away from the apex on its own side: the facet on +x tilts its
            // normal towards -x.
            u = stack[i].mirror ? u + 2.0 * alpha * side : (n1 * u - (n2 - n1) * alpha * side) / n2;
        } else {
            u = n1 * u / n2;
        }
        const double stretch = i + 1 < stack.size() ? std::fabs(stack[i + 1].z - stack[i].z) : m.camera.lens_distance;
        y += u * stretch;
    }
    const double after_lens = u - y / m.camera.focal_length;
    return y + layout.detector_distance * after_lens;
}

double thin_prism_base_angle(const BenchModel& m, double separation_px) {
    // landing = a alpha + c, the other faces giving c; two probes on the same side of zero
    // keep the facets the centre ray crosses on the later faces.
    std::vector<double> tilts = face_tilts_rad(m);
    tilts[0] = probe;
    const double once = thin_prism_landing(m, tilts, m.light.centre_um);
    tilts[0] = 2.0 * probe;
    const double twice = thin_prism_landing(m, tilts, m.light.centre_um);
    const double a = (twice - once) / probe;
    const double c = once - a * probe;
    const double landing = std::copysign(0.5 * separation_px * m.detector.pixel, a);
    return ((landing - c) / a) / radians_per_degree - mean_offset_deg(pyramid_face(m, 0));
}

ThinPrismPair thin_prism_pair(const BenchModel& m, double separation_px) {
    std::vector<double> angles = face_tilts_rad(m);
    const ThinPrismPair none{NAN, NAN};
    if (angles.size() < 2 || m.light.wavelengths_um.size() < 2) {
        return none;
    }
    // landing = a alpha1 + b alpha2 at each wavelength; the first face's probe sets which
    // facets of the second face the centre rays cross.
    const auto coefficients = [&](double lambda, double& a, double& b) {
        angles[0] = probe;
        angles[1] = 0.0;
        const double first_alone = thin_prism_landing(m, angles, lambda);
        angles[1] = probe;
        a = first_alone / probe;
        b = (thin_prism_landing(m, angles, lambda) - first_alone) / probe;
    };
    double ac, bc, a0, b0, a1, b1;
    coefficients(m.light.centre_um, ac, bc);
    coefficients(m.light.wavelengths_um.front(), a0, b0);
    coefficients(m.light.wavelengths_um.back(), a1, b1);
    // a_c x + b_c y = landing on the first face's side; (a0 - a1) x + (b0 - b1) y = 0.
    const double landing = std::copysign(0.5 * separation_px * m.detector.pixel, ac);
    const double da = a0 - a1;
    const double db = b0 - b1;
    const double det = ac * db - bc * da;
    if (!(std::fabs(det) > 0.0)) {
        return none;
    }
    const double alpha1 = landing * db / det;
    const double alpha2 = -landing * da / det;
    return {alpha1 / radians_per_degree - mean_offset_deg(pyramid_face(m, 0)),
            alpha2 / radians_per_degree - mean_offset_deg(pyramid_face(m, 1))};
}

}  // namespace tolix::pupils
