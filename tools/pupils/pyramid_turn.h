// The pyramid's turn about the axis, as a host turns a surface with a coordinate break: the
// module's facets stay as they are, and the bench hands each ray over in the turned frame
// (its start and direction turned back by the turn) and turns the answer (the hit, the
// direction, the normal) forward again. Every pyramid face of the stack turns by the same
// angle: a double pyramid turns as one.
//
// The turn is counterclockwise seen from +z, as the facets are numbered. A turn of a whole
// number of quarter turns is exact (its cosine and sine are 0 and 1 as they are, not as
// cos(pi/2) rounds), and a turn of 0 hands the rays over untouched, bit for bit.
#pragma once

#include "tools/kit/geometry.h"

namespace tolix::pupils {

struct PyramidTurn {
    double degrees = 0.0;
    double cos = 1.0;
    double sin = 0.0;
    bool none = true;  // a turn of 0 (or of whole turns): nothing is turned

    // From the bench's frame into the pyramid's: turned back by the turn.
    kit::Vec3 into_pyramid(kit::Vec3 v) const {
        return none ? v : kit::Vec3{cos * v.x + sin * v.y, cos * v.y - sin * v.x, v.z};
    }
    // From the pyramid's frame into the bench's: turned forward by the turn.
    kit::Vec3 out_of_pyramid(kit::Vec3 v) const {
        return none ? v : kit::Vec3{cos * v.x - sin * v.y, sin * v.x + cos * v.y, v.z};
    }
    // The turn in radians, as the circles about the apex start from it (0 for none).
    double radians() const;
};

PyramidTurn pyramid_turn(double degrees);

}  // namespace tolix::pupils
