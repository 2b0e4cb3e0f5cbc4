// ShapeCorner, Shape: the solid's shape read at the precision of its 32-bit planes.
#pragma once
// The shape of the solid: the polytope of the half-spaces (half_spaces.h) read at the
// precision of the 32-bit planes it came from. findVertices (solid.cpp) turns its corners into
// the solid's vertices.
#include <functional>
#include <string>
#include <vector>

#include "engine/half_spaces.h"
#include "engine/model.h"

namespace mBFDHQV4::detail {

// A corner of the solid: where the faces of some planes meet. Corners that one point lies
// on all the planes of, within the rounding of the 32-bit planes, are one corner.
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
    bool open = false;     // the half-spaces do not close: some faces are unbounded
};

enum class ShapeResult {
    Done,
    Unbuildable,  // no solid can be built from these planes; the reason says why
    Stopped,      // stop() said so
};

// fault makes qhull fail on purpose (tests only).
ShapeResult buildShape(const std::vector<ShapePlane>& planes, Shape& out,
                       const std::function<bool()>& stop, std::string& reason,
                       HullFault fault = HullFault::None);

}  // namespace mBFDHQV4::detail
