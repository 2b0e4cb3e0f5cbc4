// ShapePlane, Polytope: the convex polytope the working half-spaces cut out.
#pragma once
// The convex polytope the working half-spaces n . x <= D cut out, at the precision of 64-bit
// arithmetic: every corner where its planes meet, each face a ring of corners. The topology is
// qhull's convex hull of the planes' dual points, which stays consistent however close the
// numbers come (a closed surface, each edge in two faces), so nothing built from it opens up.
// shape.cpp reads it at the precision of the 32-bit planes.
#include <string>
#include <vector>

#include "engine/model.h"

namespace mBFDHQV4::detail {

// A working plane as given: its normal (of any length, or 0) and central distance.
struct ShapePlane {
    double x, y, z, d;
};

struct Polytope {
    // The planes given are 0 .. planes - 1; the six sides of a box far around the solid
    // follow (+x, -x, +y, -y, +z, -z), so that a set of half-spaces that does not close still
    // gives a polytope: its corners on a side stand for the directions in which it is open.
    int planes = 0;
    std::vector<Vec3d> corners;
    // Per corner: the planes of the faces that meet there, counter-clockwise seen from outside.
    std::vector<std::vector<int>> cornerPlanes;
    // Per plane: its face's corners counter-clockwise seen from outside; empty without a face.
    std::vector<std::vector<int>> rings;
    Vec3d inner{};     // a point inside every half-space
    double depth = 0;  // how far inside: the radius of the largest ball about inner
    double reach = 0;  // the box's sides lie this far from the crystal's origin

    int boxSide(int plane) const { return plane - planes; }
    bool isBox(int plane) const { return plane >= planes; }
};

enum class PolytopeResult {
    Done,
    Empty,   // the half-spaces hold no volume
    Failed,  // qhull gave up (failure says why)
};

// The polytope of the planes marked in use (a plane with no normal is left out: it holds
// every point or none, which the caller decides). joggle has qhull move its input by a few
// roundings of the 64-bit numbers and build a hull of triangles, which cannot fail for
// precision; far below the rounding of the 32-bit planes, it changes nothing they can tell.
PolytopeResult intersectHalfSpaces(const std::vector<ShapePlane>& planes,
                                   const std::vector<char>& use, bool joggle, Polytope& out,
                                   std::string& failure);

}  // namespace mBFDHQV4::detail
