// The variants of the facet kernel this build has, and the one the module's queries use.
//
// The kernel (optics/facet_kernel.h, internal to optics/) is one routine over its lane type,
// compiled once for each variant: two facets to a 128-bit vector on every processor, and,
// in a build for x86, four facets to a 256-bit vector for processors with AVX2. Every
// variant gives the same bits. Each can be called on its own, so that the tests check every
// one this processor runs and the benchmarks measure them side by side; intersect_with_retry
// and trace_pyramid call the chosen one directly.
#pragma once

#include <span>

#include "optics/intersect.h"
#include "optics/prepared_pyramid.h"
#include "optics/trace_pyramid.h"
#include "optics/vector3.h"

namespace tolix::optics {

struct KernelVariant {
    const char* name;              // "two_lanes", "avx2"
    bool (*available)() noexcept;  // whether this processor runs it
    // intersect_with_retry and trace_pyramid, in this variant
    PyramidHit (*intersect)(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                            const Vector3& direction) noexcept;
    PyramidTrace (*trace)(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                          const Vector3& direction, double index_before, double index_after) noexcept;
};

// Every variant compiled in, narrowest first.
std::span<const KernelVariant> kernel_variants() noexcept;

// The widest variant this processor runs, chosen once, when the library is loaded: the one
// the module's queries take.
const KernelVariant& chosen_kernel() noexcept;

}  // namespace tolix::optics
