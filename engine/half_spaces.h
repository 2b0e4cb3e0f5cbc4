// ShapePlane, Polytope, HullFault: the convex polytope the working half-spaces cut out.
#pragma once
// The convex polytope the working half-spaces n . x <= D cut out, at the precision of 64-bit
// arithmetic: every corner where its planes meet, each face a ring of corners. The topology is
// qhull's convex hull of the planes' dual points, which stays consistent however close the
// numbers come (a closed surface, each edge in two faces), so nothing built from it opens up.
// shape.cpp reads it at the precision of the 32-bit planes.
//
// Everything is computed about a point deep inside the half-spaces (origin), found from the
// planes as given and with their distances from it taken in long double: a crystal far from
// its own origin is built as precisely as one about it, and a plane far beyond the solid makes
// no difference to it.
#include <string>
#include <vector>

#include "engine/model.h"

namespace mBFDHQV4::detail {

// A working plane as given: its normal (of any length, or 0) and central distance.
struct ShapePlane {
    double x, y, z, d;
};

struct Polytope {
    // The planes given are 0 .. planes - 1. Where they do not close, the six sides of a box far
    // around the solid follow (+x, -x, +y, -y, +z, -z), so that the polytope still closes: its
    // corners on a side stand for the directions in which it is open.
    int planes = 0;
    bool open = false;
    Vec3d origin{};  // the point everything here is measured from, in the crystal's frame
    // Per plane given: its unit normal and its distance from origin (0 for a plane left out).
    std::vector<Vec3d> normal;
    std::vector<double> local;
    std::vector<Vec3d> corners;  // measured from origin
    // Per corner: the planes of the faces that meet there, counter-clockwise seen from outside.
    std::vector<std::vector<int>> cornerPlanes;
    // Per plane: its face's corners counter-clockwise seen from outside; empty without a face.
    std::vector<std::vector<int>> rings;
    double depth = 0;  // the radius of the largest ball about origin inside every half-space
    double far = 0;    // the distance from origin of the farthest corner (not of the box)
    double reach = 0;  // the box's sides lie this far from origin (when open)

    int boxSide(int plane) const { return plane - planes; }
    bool isBox(int plane) const { return plane >= planes; }
};

enum class PolytopeResult {
    Done,
    Empty,   // the half-spaces hold no volume (depth, at origin, says by how much)
    Thin,    // flatter or thinner than 64-bit arithmetic holds (depth and the corners say so)
    Failed,  // qhull gave up (failure says why, in the program's words)
};

// Ways to make qhull fail on purpose, so that tests can see a failure become a refusal: input
// it refuses (too few points), an error raised while the hull is read, and a point it cannot
// name among its input.
enum class HullFault { None, RefusedInput, ErrorWhileReading, UnknownPoint };

// The polytope of the planes marked in use (a plane with no normal is left out: it holds
// every point or none, which the caller decides).
PolytopeResult intersectHalfSpaces(const std::vector<ShapePlane>& planes,
                                   const std::vector<char>& use, Polytope& out,
                                   std::string& failure, HullFault fault = HullFault::None);

// How much thinner than wide (depth against the farthest corner from origin) the polytope
// may be: the dual points of its long sides lie this close to the centre of the hull, a
// hundred thousand times qhull's rounding. Plates a hundred times thinner still came out
// with corners a few hundredths of their size wrong.
inline constexpr double kThinnest = 1e-11;

}  // namespace mBFDHQV4::detail
