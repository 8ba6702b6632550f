// Built with the C library's sine and cosine as two separate calls (no fused sine-cosine),
// so that the module's use of the fused call is checked against the plain calls too.
#include "hostside/plain/plain_reference.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>


namespace tolix::plain {

namespace {

using optics::Vector3;

// Rounded to ten digits on purpose of the arithmetic here: a closer pi would change the low bits
// of results that are compared bit for bit.
constexpr double pi_of_the_surface = 3.141592654;
// A billionth of a degree in radians, about 1.745e-11.
constexpr double floor_of_tilts = (1e-9 / 180.0) * 3.141592654;
constexpr double tolerance = 0x1p-126;

// Divides before it multiplies; a single precomputed factor could round differently.
double radians(double degrees) { return (degrees / 180.0) * pi_of_the_surface; }

double dot3(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

Vector3 cross3(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 scaled(Vector3 v, double s) { return {v.x * s, v.y * s, v.z * s}; }

Vector3 minus(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Converts both angles before adding them and keeps the sum away from zero. 10 and -10 degrees
// cancel to 0 and give +1.745e-11; a sum of -1e-10 degrees gives -1.745e-11. A NaN passes through
// unchanged.
double tilt_of(double base_angle, double base_offset) {
    double t = radians(base_angle) + radians(base_offset);
    const double test = t == 0.0 ? floor_of_tilts : t;
    if (std::fabs(test) <= floor_of_tilts) {
        const double sign = test < 0.0 ? -1.0 : (test == 0.0 ? 0.0 : 1.0);
        t = sign * floor_of_tilts;
    }
    return t;
}

// Copies bytes, so the record needs no particular alignment or type.
double load(const void* record, std::size_t offset) {
    double v;
    std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

void store(void* record, std::size_t offset, double v) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &v, sizeof v);
}

std::int32_t load_int(const void* record, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

constexpr Vector3 origin{0.0, 0.0, 0.0};

}  // namespace

double deg_to_rad(double degrees) { return radians(degrees); }

double effective_tilt(double base_angle, double base_offset) { return tilt_of(base_angle, base_offset); }

// Meets the plane only when the ray runs along the normal's side; a parallel or opposite ray
// returns the plane's point and false. From (1, 0, -5) along z to a plane through the origin with
// normal (0, 0, 1), delta is 1 and lambda 5, giving (1, 0, 0). A NaN delta is not below the
// tolerance and counts as met, with NaN coordinates that the wedge tests then reject.
PlaneHit intersect_plane(Vector3 start, Vector3 direction, Vector3 plane_point, Vector3 plane_normal) {
    const double delta = dot3(direction, plane_normal);
    if (delta < tolerance) {
        return {plane_point, false};
    }
    const double lambda = dot3(minus(plane_point, start), plane_normal) / delta;
    return {{lambda * direction.x + start.x, lambda * direction.y + start.y, lambda * direction.z + start.z},
            true};
}

Vector3 jittered_start(Vector3 position, jitter::Jitter j) {
    return {position.x + static_cast<double>(j.jitter_x) * jitter::jitter_step,
            position.y + static_cast<double>(j.jitter_y) * jitter::jitter_step, position.z};
}

// Builds four unit normals, facets 0 and 2 leaning along x and facets 1 and 3 along y. With base
// angles of 10 degrees and nothing else, facet 0 gets about (-0.1736, 0, 0.9848) and facet 2 its
// mirror image.
optics::Pyramid build_pyramid(const optics::PyramidAngles& angles) {
    std::array<double, 4> st{};
    std::array<double, 4> ct{};
    std::array<double, 4> sd{};
    std::array<double, 4> cd{};
    for (std::size_t k = 0; k < 4; ++k) {
        const double t = tilt_of(angles.base_angle[k], angles.base_offset[k]);
        const double d = radians(angles.cross_tilt[k]);
        st[k] = std::sin(t);
        ct[k] = std::cos(t);
        sd[k] = std::sin(d);
        cd[k] = std::cos(d);
    }
    optics::Pyramid p{};
    p.facets[0].normal = {-(cd[0] * st[0]), sd[0], ct[0] * cd[0]};
    p.facets[1].normal = {-sd[1], -(cd[1] * st[1]), ct[1] * cd[1]};
    p.facets[2].normal = {cd[2] * st[2], -sd[2], ct[2] * cd[2]};
    p.facets[3].normal = {sd[3], cd[3] * st[3], ct[3] * cd[3]};
    // A positive tilt of facet 0 gives a normal with negative x and the sign 1; a negative tilt
    // gives -1.
    p.orient_sign = p.facets[0].normal.x <= 0.0 ? 1.0 : -1.0;
    return p;
}

optics::PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const optics::Pyramid& pyramid) {
    const auto& f = pyramid.facets;
    const double s = pyramid.orient_sign;
    // Each ridge is the cross product of two neighbouring normals. When all the tilts turn
    // negative, these products reverse in x and y; the sign turns them back, so that each facet
    // still lies between its own two ridges.
    const Vector3 ridge_41 = scaled(cross3(f[3].normal, f[0].normal), s);
    const Vector3 ridge_12 = scaled(cross3(f[0].normal, f[1].normal), s);
    const Vector3 ridge_23 = scaled(cross3(f[1].normal, f[2].normal), s);
    const Vector3 ridge_34 = scaled(cross3(f[2].normal, f[3].normal), s);
    const Vector3 first_ridge[4] = {ridge_41, ridge_12, ridge_23, ridge_34};
    const Vector3 second_ridge[4] = {ridge_12, ridge_23, ridge_34, ridge_41};

    // All four planes and all eight coefficients first, then the tests in order.
    // Every facet's point is the apex.
    PlaneHit meeting[4];
    double wedge_a[4];
    double wedge_b[4];
    for (std::size_t k = 0; k < 4; ++k) {
        meeting[k] = intersect_plane(start, direction, origin, f[k].normal);
        const Vector3 a = first_ridge[k];
        const Vector3 b = second_ridge[k];
        const Vector3 w = minus(meeting[k].point, origin);
        // Up to a common factor that is never negative, these are the weights of w as a sum of the
        // two ridges. Only their signs matter, so nothing is divided. For the default ray at (1,
        // 0), both are positive on facet 0, while facet 1 gets a negative second weight.
        wedge_a[k] = dot3(w, a) * dot3(b, b) - dot3(w, b) * dot3(a, b);
        wedge_b[k] = dot3(w, b) * dot3(a, a) - dot3(w, a) * dot3(a, b);
    }
    // The first facet that passes wins, so a point on a shared ridge goes to the lower number.
    // Comparisons with NaN are false, so such a point hits nothing.
    for (std::size_t k = 0; k < 4; ++k) {
        if (meeting[k].met && wedge_a[k] >= -tolerance && wedge_b[k] >= -tolerance) {
            return {meeting[k].point, static_cast<int>(k) + 1};
        }
    }
    // Facets are numbered from 1, leaving 0 for a miss. The point is still used: Sag stores its z
    // even then.
    return {meeting[0].point, 0};
}

// Bends the direction by Snell's law in vector form, or returns -1 on total internal reflection
// with the direction untouched. The normal must point against the ray: head-on from index 1 to
// 1.5, g is -1/3, and (0, 0, 1) with normal (0, 0, -1) comes out as 2/3 + 1/3 = 1.
int refract(double index_before, double index_after, double& dir_x, double& dir_y, double& dir_z,
            double normal_x, double normal_y, double normal_z) {
    // Equal indices return early, so the direction keeps its exact bits.
    if (index_after == index_before) {
        return 0;
    }
    const double mu = index_before / index_after;
    const double c1 = std::fabs((dir_x * normal_x + dir_y * normal_y) + dir_z * normal_z);
    // Rounding can lift the squared cosine slightly above 1; the cap keeps 1 - k from going
    // negative.
    const double k = c1 * c1 > 1.0 ? 1.0 : c1 * c1;
    const double m = 1.0 - (1.0 - k) * (mu * mu);
    // From 1.5 to 1.0 with a cosine of 0.7, m is 1 - 0.51 * 2.25 = -0.1475: no refracted ray
    // exists.
    if (m < 0.0) {
        return -1;
    }
    const double g = mu * c1 - std::sqrt(m);
    dir_x = mu * dir_x + g * normal_x;
    dir_y = mu * dir_y + g * normal_y;
    dir_z = mu * dir_z + g * normal_z;
    return 0;
}

std::int32_t ray_request(RayData* ray, SurfaceData* surface, jitter::Generator& generator) {
    optics::PyramidAngles angles{};
    for (std::size_t k = 0; k < 4; ++k) {
        // Base angles come from param 0 to 3, offsets from extra 1 to 4 and cross tilts from extra
        // 5 to 8; extra 0 is not read.
        angles.base_angle[k] = load(surface, offsetof(SurfaceData, param) + 8 * k);
        angles.base_offset[k] = load(surface, offsetof(SurfaceData, extra) + 8 * (1 + k));
        angles.cross_tilt[k] = load(surface, offsetof(SurfaceData, extra) + 8 * (5 + k));
    }
    const optics::Pyramid pyramid = plain::build_pyramid(angles);
    // Drawn before the request is looked at, so each call uses up one draw, even one that does
    // nothing or never retries. Moving it would put later calls out of step with the draws
    // predict_retry replays.
    const jitter::Jitter j = jitter::draw_jitter(generator);
    const Vector3 start{load(ray, offsetof(RayData, pos_x)), load(ray, offsetof(RayData, pos_y)),
                        load(ray, offsetof(RayData, pos_z))};
    const Vector3 direction{load(ray, offsetof(RayData, dir_x)), load(ray, offsetof(RayData, dir_y)),
                            load(ray, offsetof(RayData, dir_z))};
    const Vector3 retry_start = plain::jittered_start(start, j);

    const std::int32_t request = load_int(surface, offsetof(SurfaceData, request));
    if (request != Sag && request != TraceFlat && request != Trace) {
        return 0;
    }
    // A NaN or infinite angle: no pyramid, which no ray meets, nor any facet plane.
    bool defined = true;
    for (std::size_t k = 0; k < 4; ++k) {
        defined = defined && std::isfinite(angles.base_angle[k]) && std::isfinite(angles.base_offset[k]) &&
                  std::isfinite(angles.cross_tilt[k]);
    }
    // Sag still succeeds with zeros, while a trace returns the fail code and leaves the ray alone.
    if (!defined) {
        if (request == Sag) {
            store(ray, offsetof(RayData, sag_primary), 0.0);
            store(ray, offsetof(RayData, sag_secondary), 0.0);
            return 0;
        }
        return load_int(surface, offsetof(SurfaceData, fail_code));
    }
    optics::PyramidHit hit = plain::intersect_pyramid(start, direction, pyramid);
    if (hit.hit_facet == 0) {
        // One retry only. If it misses too, its point replaces the first one and is what Sag
        // reports.
        hit = plain::intersect_pyramid(retry_start, direction, pyramid);
    }
    if (request == Sag) {
        store(ray, offsetof(RayData, sag_primary), 0.0);
        store(ray, offsetof(RayData, sag_secondary), 0.0);
        store(ray, offsetof(RayData, sag_primary), hit.point.z);
        store(ray, offsetof(RayData, sag_secondary), hit.point.z);
        return 0;
    }
    const std::int32_t fail_code = load_int(surface, offsetof(SurfaceData, fail_code));
    if (hit.hit_facet == 0) {
        return fail_code;
    }
    const Vector3 h = hit.point;
    // Measured from the host's start, even when the jittered ray made the hit.
    const double dz = start.z - h.z;
    const double dx = start.x - h.x;
    const double dy = start.y - h.y;
    store(ray, offsetof(RayData, path_length), std::sqrt((dz * dz + dx * dx) + dy * dy));
    store(ray, offsetof(RayData, pos_z), h.z);
    store(ray, offsetof(RayData, pos_x), h.x);
    store(ray, offsetof(RayData, pos_y), h.y);
    const Vector3 n = pyramid.facets[static_cast<std::size_t>(hit.hit_facet - 1)].normal;
    // The facet normal runs along with the ray, so it is stored reversed, facing the ray, as
    // refract needs it.
    store(ray, offsetof(RayData, normal_x), -n.x);
    store(ray, offsetof(RayData, normal_y), -n.y);
    store(ray, offsetof(RayData, normal_z), -n.z);
    double dx_out = direction.x;
    double dy_out = direction.y;
    double dz_out = direction.z;
    if (refract(load(surface, offsetof(SurfaceData, index_before)), load(surface, offsetof(SurfaceData, index_after)),
                dx_out, dy_out, dz_out, -n.x, -n.y, -n.z) != 0) {
        // Position, normal and path length are already stored at this point; only the direction
        // keeps its old value.
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(fail_code));
    }
    store(ray, offsetof(RayData, dir_x), dx_out);
    store(ray, offsetof(RayData, dir_y), dy_out);
    store(ray, offsetof(RayData, dir_z), dz_out);
    if (request == TraceFlat) {
        // Flattening comes last, so the path length still reaches the real surface: the default
        // ray keeps about 5.1763 although z goes from 0.1763 to 0.
        store(ray, offsetof(RayData, pos_z), 0.0);
    }
    return 0;
}

}  // namespace tolix::plain
