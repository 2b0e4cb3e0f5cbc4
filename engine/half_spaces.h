#pragma once
// The shape of the solid: the convex polytope the working half-spaces n . x <= D cut out,
// built with a topology that stays consistent whatever the rounding, then read at the
// precision of the 32-bit numbers it came from. findVertices (solid.cpp) turns its corners
// into the solid's vertices.
#include <functional>
#include <vector>

#include "engine/model.h"

namespace mBFDHQV4::detail {

// A working plane as given: its normal (of any length, or 0) and central distance.
struct ShapePlane {
    double x, y, z, d;
};

// A corner of the solid: where the faces of some planes meet. Corners closer than the
// rounding of the 32-bit planes can tell apart are one corner.
struct ShapeCorner {
    Vec3d point;              // in the crystal's frame
    std::vector<int> planes;  // ascending: the planes of the faces here and those through it
};

struct Shape {
    std::vector<ShapeCorner> corners;
    // Per plane: -1, or the earlier plane it coincides with over the solid (it makes no face
    // of its own and passes through every corner of that plane's face).
    std::vector<int> duplicateOf;
    // Per plane with a face: its corners (indices into corners) counter-clockwise seen from
    // outside (of a face the solid leaves open, those it has); empty for the other planes.
    std::vector<std::vector<int>> rings;
    double magnitude = 0;  // largest |coordinate| of a corner, in the crystal's frame
    double size = 0;       // half the diagonal of the corners' bounding box
    double merge = 0;      // planes within this of a corner pass through it
    bool open = false;     // the half-spaces do not close: some faces are unbounded
};

enum class ShapeResult {
    Done,
    Unsupported,  // numbers the construction cannot take (not finite, out of range)
    Stopped,      // stop() said so
};

ShapeResult buildShape(const std::vector<ShapePlane>& planes, Shape& out,
                       const std::function<bool()>& stop);

}  // namespace mBFDHQV4::detail
