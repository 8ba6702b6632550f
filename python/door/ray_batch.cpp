#include "python/door/ray_batch.h"

#include <bit>
#include <limits>

#include "fp_state/fp_state_guard.h"
#include "hostside/records/angle_entries.h"
#include "surface/dispatch.h"
#include "surface/trace_requests.h"

namespace tolix::python {

namespace {

// A code no request has (<tolix/host_records.h> has the others): the call only prepares.
inline constexpr std::int32_t no_request = 8;

// The fail code the batch calls with: its three results, 0, 1 and -1, tell a hit, a miss and
// a total internal reflection apart, which a host's own code may not (0 makes all three 0).
inline constexpr std::int32_t telling_fail_code = 1;

optics::PyramidAngles pyramid_angles(const Angles& a) noexcept {
    optics::PyramidAngles p;
    for (std::size_t k = 0; k < 4; ++k) {
        p.base_angle[k] = a[k];
        p.base_offset[k] = a[4 + k];
        p.cross_tilt[k] = a[8 + k];
    }
    return p;
}

std::uint64_t bits(double v) noexcept {
    return std::bit_cast<std::uint64_t>(v);
}

void put_ray(RayData& ray, optics::Vector3 start, optics::Vector3 direction) noexcept {
    ray.pos_x = start.x;
    ray.pos_y = start.y;
    ray.pos_z = start.z;
    ray.dir_x = direction.x;
    ray.dir_y = direction.y;
    ray.dir_z = direction.z;
}

void put3(double* out, double x, double y, double z) noexcept {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// A RayData as bytes, with room for a longer text than the module's 11 bytes.
struct TextRay {
    alignas(RayData) unsigned char bytes[sizeof(RayData) + 64]{};

    RayData* record() noexcept { return reinterpret_cast<RayData*>(bytes); }

    std::string text() const {
        const char* text = reinterpret_cast<const char*>(bytes) + offsetof(RayData, text);
        std::size_t n = 0;
        while (offsetof(RayData, text) + n < sizeof bytes && text[n] != '\0') {
            ++n;
        }
        return std::string(text, n);
    }
};

}  // namespace

SurfaceRecord::SurfaceRecord(const Angles& angles, double index_before, double index_after) noexcept
    : record_{}, pyramid_(optics::build_pyramid(pyramid_angles(angles))) {
    // A trace reports the normal of the facet hit negated; negation is exact, so the facet is
    // found by the bits.
    for (std::size_t k = 0; k < 4; ++k) {
        const optics::Vector3 n = pyramid_.facets[k].normal;
        reported_normal_[k] = {bits(-n.x), bits(-n.y), bits(-n.z)};
    }
    // Most pyramids' facets differ in x already: then x alone names the facet hit.
    x_tells_facets_apart_ = true;
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t k = j + 1; k < 4; ++k) {
            x_tells_facets_apart_ = x_tells_facets_apart_ && reported_normal_[j][0] != reported_normal_[k][0];
        }
    }
    angle_entries::put_angles(record_, angles);
    record_.index_before = index_before;
    record_.index_after = index_after;
    record_.fail_code = telling_fail_code;
}

std::int8_t SurfaceRecord::facet_reported(const RayData& ray) const noexcept {
    // Which facets' reported normals match, one bit each, and the first of them by a table:
    // no branch, for the facet hit changes from ray to ray. A pyramid with two facets in one
    // plane names the lower-numbered one.
    const std::uint64_t x = bits(ray.normal_x);
    auto same_x = [&](std::size_t k) { return static_cast<unsigned>(x == reported_normal_[k][0]) << k; };
    unsigned matches = same_x(0) | same_x(1) | same_x(2) | same_x(3);
    if (!x_tells_facets_apart_) {
        const std::uint64_t y = bits(ray.normal_y);
        const std::uint64_t z = bits(ray.normal_z);
        auto same_yz = [&](std::size_t k) {
            return static_cast<unsigned>(((y ^ reported_normal_[k][1]) | (z ^ reported_normal_[k][2])) == 0) << k;
        };
        matches &= same_yz(0) | same_yz(1) | same_yz(2) | same_yz(3);
    }
    static constexpr std::int8_t first_of[16] = {0, 1, 2, 1, 3, 1, 2, 1, 4, 1, 2, 1, 3, 1, 2, 1};
    return first_of[matches];
}

void SurfaceRecord::trace(Rows3 start, Rows3 direction, std::size_t n, bool flat, std::int32_t fail_code,
                          jitter::Generator& generator, const TraceAnswers& out) const noexcept {
    // This batch's own copy: another thread may trace the same pyramid at once.
    SurfaceData surface = record_;
    surface.request = flat ? TraceFlat : Trace;
    constexpr double missed = std::numeric_limits<double>::quiet_NaN();
    RayData ray{};
    // The batch's one pyramid, prepared at its first ray and kept for the rest.
    surface::PyramidCache pyramids;
    // The generator on the batch's stack, given back at the end: the rays write nothing that
    // another thread's memory may lie beside (the thread's own generator is thread-local).
    jitter::Generator batch_generator = generator;
    const platform::FpStateGuard fp_state;
    for (std::size_t i = 0; i < n; ++i) {
        const optics::Vector3 d = direction.row(i);
        put_ray(ray, start.row(i), d);
        const std::int32_t code = surface::handle_request(&ray, &surface, batch_generator, pyramids);
        const RayStatus status = code == 0 ? RayStatus::hit
                                 : code == telling_fail_code ? RayStatus::missed
                                                             : RayStatus::totally_reflected;
        if (status == RayStatus::missed) {
            put3(out.hit + 3 * i, missed, missed, missed);
            put3(out.normal + 3 * i, missed, missed, missed);
            out.path_length[i] = missed;
            out.facet[i] = 0;
        } else {
            put3(out.hit + 3 * i, ray.pos_x, ray.pos_y, ray.pos_z);
            put3(out.normal + 3 * i, ray.normal_x, ray.normal_y, ray.normal_z);
            out.path_length[i] = ray.path_length;
            out.facet[i] = facet_reported(ray);
        }
        // Left as it came on a miss or a total internal reflection.
        put3(out.direction + 3 * i, ray.dir_x, ray.dir_y, ray.dir_z);
        out.status[i] = static_cast<std::int8_t>(status);
        if (out.result != nullptr) {
            out.result[i] = status == RayStatus::hit       ? 0
                            : status == RayStatus::missed ? fail_code
                                                          : surface::negate_code(fail_code);
        }
    }
    generator = batch_generator;
}

void SurfaceRecord::sag(Rows3 start, Rows3 direction, std::size_t n, jitter::Generator& generator,
                        double* sag) const noexcept {
    SurfaceData surface = record_;
    surface.request = Sag;
    RayData ray{};
    surface::PyramidCache pyramids;
    jitter::Generator batch_generator = generator;
    const platform::FpStateGuard fp_state;
    for (std::size_t i = 0; i < n; ++i) {
        put_ray(ray, start.row(i), direction.row(i));
        surface::handle_request(&ray, &surface, batch_generator, pyramids);
        sag[i] = ray.sag_primary;
    }
    generator = batch_generator;
}

ModuleAnswers ask_module() {
    // A generator of its own: asking the module about itself moves no thread's jitter.
    jitter::Generator generator;
    surface::PyramidCache pyramids;
    ModuleAnswers answers;
    SurfaceData surface{};
    TextRay r;
    auto ask = [&](std::int32_t request, std::int32_t item_index) {
        surface.request = request;
        surface.item_index = item_index;
        const platform::FpStateGuard fp_state;
        surface::handle_request(r.record(), &surface, generator, pyramids);
    };
    ask(Describe, 0);
    answers.description = r.text();
    for (std::int32_t k = 0; k < 4; ++k) {
        ask(NameParameter, k);
        answers.names[static_cast<std::size_t>(k)] = r.text();
    }
    for (std::int32_t k = 1; k <= 8; ++k) {
        ask(NameExtra, k);
        answers.names[static_cast<std::size_t>(k + 3)] = r.text();
    }
    // Every entry the surface reads set to NaN first, so that only what Defaults wrote
    // comes back as a number.
    angle_entries::TwelveAngles unset{};
    unset.fill(std::numeric_limits<double>::quiet_NaN());
    angle_entries::put_angles(surface, unset);
    surface.param_last = 3;
    surface.extra_last = 8;
    ask(Defaults, 0);
    answers.defaults = angle_entries::angles_in(surface);
    return answers;
}

void advance(jitter::Generator& generator, std::uint64_t calls) noexcept {
    // Calls that ask nothing: each prepares as every call does, and so draws its jitter.
    SurfaceData surface{};
    surface.request = no_request;
    RayData ray{};
    surface::PyramidCache pyramids;
    const platform::FpStateGuard fp_state;
    for (std::uint64_t i = 0; i < calls; ++i) {
        surface::handle_request(&ray, &surface, generator, pyramids);
    }
}

}  // namespace tolix::python
