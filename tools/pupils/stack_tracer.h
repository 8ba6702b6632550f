// One ray of the bench from its pupil point through the stack, the lens and onto the
// detector's plane. Each pyramid face is asked through the module's entry point, as a host
// asks it: its own records, its twelve angles in the tables, the indices at the wavelength,
// the ray in the face's local coordinates (its apex subtracted, and turned back by the
// pyramid's turn about the axis, as a coordinate break hands it over; the answer turned
// forward again). Flat faces refract by Snell's law here; the lens is ideal and thin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/kit/facet_geometry.h"
#include "tools/kit/geometry.h"
#include "tools/kit/host_session.h"
#include "tools/kit/progress.h"
#include "tools/pupils/bench_model.h"
#include "tools/pupils/pyramid_turn.h"

namespace tolix::pupils {

using kit::Vec3;

// A point in a plane normal to z: on the detector, in the focal plane, in the pupil.
struct Point2 {
    double x;
    double y;
};

enum class RayLoss : std::uint8_t {
    none,               // on the detector
    missed,             // met no facet, or never reached a flat face or the lens. A ray the module
                        // meets only on its retry, from a start it moved by 1e-4 or more, counts
                        // as missed too: that hit is not on the ray asked about (a ray on a ridge
                        // to within rounding), and it would tie the answers to the order of calls.
    totally_reflected,  // at a pyramid face (the module's answer) or at a flat face
    off_detector,       // reached the detector's plane outside its pixels
};

struct RayEnd {
    RayLoss loss;
    Point2 on_detector;                                  // when loss is none or off_detector
    std::array<std::uint8_t, max_surfaces> facets{};     // facet crossed at each pyramid face; 0: none or a flat
};

class StackTracer {
public:
    // A model check_model accepts; the tracer starts at its centre wavelength. A meter, when
    // given, counts every call of the module and may stop the run there (kit::RunStopped).
    explicit StackTracer(const BenchModel& model, kit::StepMeter* meter = nullptr);

    const BenchModel& model() const { return model_; }
    const BenchLayout& layout() const { return layout_; }
    const PyramidTurn& turn() const { return turn_; }

    // The indices of every face at this wavelength.
    void set_wavelength(double lambda_um);
    double wavelength() const { return wavelength_; }

    // New angles for the pyramid face at this place of the stack.
    void set_angles(std::size_t surface, const SurfaceAngles& angles);
    const SurfaceAngles& angles(std::size_t surface) const { return model_.stack[surface].angles; }

    // A new focal length for the lens; a detector in the pupil's image moves with it.
    void set_focal_length(double focal_length);

    // Where the beam in air is aimed for its focus at (x, y) of the first pyramid face's apex
    // plane: the point (x, y) of the aim's plane, whose image the surfaces in front of the face
    // put there (paraxially; the apex plane itself when the beam meets the pyramid first).
    Vec3 focal_point(Point2 p) const { return {p.x, p.y, layout_.aim_z}; }

    // Where the ray of the pupil's grid point `pupil` starts when the beam is aimed at
    // focal_point(focus): the point of the pupil's plane, or for a telecentric beam (the grid
    // in direction tangents) the point of the start's plane on the line through the aim along
    // (-x, -y, 1).
    Vec3 ray_start(Point2 pupil, Point2 focus) const {
        if (!layout_.telecentric) {
            return {pupil.x, pupil.y, layout_.pupil_z};
        }
        const double lead = layout_.aim_z - layout_.start_z;
        return {focus.x + lead * pupil.x, focus.y + lead * pupil.y, layout_.start_z};
    }

    // From `from` towards `towards`, in air before the first surface. With a path, the points
    // the ray passes are added to it: its start, each surface it crosses, the lens and the
    // detector's plane, as far as it gets.
    RayEnd trace(Vec3 from, Vec3 towards, std::vector<Vec3>* path = nullptr);

    // Where a ray from `from` towards `towards` crosses the first pyramid face's apex plane,
    // through the surfaces in front of that face (none when it is lost on one of them).
    std::optional<Point2> in_apex_plane(Vec3 from, Vec3 towards) const;

    // The facet of the first pyramid face the module gives the pupil's centre ray aimed at
    // this point of the apex plane: 0 when it meets none (or only on its retry), or is lost on
    // a surface in front of it.
    int facet_at(Point2 focal);

    std::int64_t module_calls() const { return module_calls_; }

private:
    // Through the flat face at stack index i by Snell's law: false when the ray does not
    // reach it (loss missed) or is totally reflected there.
    bool through_flat(std::size_t i, Vec3& p, Vec3& d, RayLoss& loss) const;

    BenchModel model_;
    BenchLayout layout_;
    PyramidTurn turn_;
    std::vector<kit::HostSession> hosts_;       // one per surface; the flats' stay idle
    std::vector<kit::FacetGeometry> geometry_;  // per surface, to name the facet a ray crossed
    std::vector<double> n_before_;                  // at the current wavelength
    std::vector<double> n_after_;                   // with a mirror's sign
    double wavelength_ = 0.0;
    std::int64_t module_calls_ = 0;
    kit::StepMeter* meter_;

    void called() {
        ++module_calls_;
        if (meter_ != nullptr) {
            meter_->step();
        }
    }
};

// The unit vector from a to b.
Vec3 unit_towards(Vec3 a, Vec3 b);

}  // namespace tolix::pupils
