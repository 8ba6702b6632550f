#include "tools/preview/summary_table.h"

#include <cmath>
#include <cstddef>

namespace tolix::preview {

namespace {

// Six decimals in ten characters, or an exponent for lengths too large for that.
std::string column(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, std::fabs(v) < 1e3 ? "%10.6f" : "%10.4g", v);
    return buffer;
}

const char* shape_name(BeamShape s) { return s == BeamShape::square ? "square" : "round"; }

}  // namespace

void print_surface(std::FILE* out, const SurfaceAnswers& answers, const PreviewOptions& o) {
    std::fprintf(out, "surface: %s\n", answers.description.c_str());
    std::fprintf(out, "parameters, as the module names them:\n");
    for (std::size_t k = 0; k < 4; ++k) {
        std::fprintf(out, "  param[%zu]  %-10s %g\n", k, answers.parameter_names[k].c_str(), o.angles.base_angle[k]);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const double v = k < 4 ? o.angles.base_offset[k] : o.angles.cross_tilt[k - 4];
        std::fprintf(out, "  extra[%zu]  %-10s %g\n", k + 1, answers.extra_names[k].c_str(), v);
    }
    std::fprintf(out, "index before %g, after %g (the module's Index answer: %g)%s\n", o.index_before, o.index_after,
                 answers.index_answer, o.index_after < 0.0 ? ": a mirror" : "");
}

void print_summary(std::FILE* out, const BeamRun& run, const TraceSetup& setup) {
    const BeamLayout& b = setup.beam;
    const Vec3 d = beam_direction(b);
    std::fprintf(out, "beam: %s, width %g, %d x %d grid, %lld rays, direction (%.6f, %.6f, %.6f)\n",
                 shape_name(b.shape), b.width, b.rays_across, b.rays_across, static_cast<long long>(run.rays), d.x,
                 d.y, d.z);
    std::fprintf(out, "screen: the plane z = %g\n\n", screen_z(setup));

    std::fprintf(out, "facet   rays   share    TIR  mean deviation  centroid x  centroid y  rms radius  max radius\n");
    const double total = static_cast<double>(run.rays);
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        std::fprintf(out, "%5zu %6lld %6.2f%% %6lld", k + 1, static_cast<long long>(s.hits),
                     total > 0.0 ? 100.0 * static_cast<double>(s.hits) / total : 0.0,
                     static_cast<long long>(s.internally_reflected));
        if (s.left > 0) {
            std::fprintf(out, "  %10.4f deg", s.deviation_sum / static_cast<double>(s.left));
        } else {
            std::fprintf(out, "  %14s", "-");
        }
        if (s.reached_screen > 0) {
            const double rms = std::sqrt(s.squared_radius_sum / static_cast<double>(s.reached_screen));
            std::fprintf(out, "  %s  %s  %s  %s\n", column(s.centroid_x).c_str(), column(s.centroid_y).c_str(),
                         column(rms).c_str(), column(s.max_radius).c_str());
        } else {
            std::fprintf(out, "  %10s  %10s  %10s  %10s\n", "-", "-", "-", "-");
        }
    }
    std::fprintf(out, "\nmissed (no facet, also after the retry): %lld\n", static_cast<long long>(run.missed));
    std::fprintf(out, "retries that hit: %lld\n", static_cast<long long>(run.retried_hits));
    std::fprintf(out, "totally internally reflected: %lld\n", static_cast<long long>(run.internally_reflected));
    std::fprintf(out, "left the surface but never reach the screen: %lld\n",
                 static_cast<long long>(run.never_reach_screen));
}

}  // namespace tolix::preview
