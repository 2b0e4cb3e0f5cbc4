// Bound, Deepest: the point deepest inside a set of half-spaces.
#pragma once
// The point deepest inside a set of half-spaces: a small linear programme in x, y, z and the
// depth t. It finds a point well inside the solid to build its polytope about, and the point
// of a cluster of corners that lies nearest to all of their planes at once.
#include <vector>

#include "engine/model.h"

namespace mBFDHQV4::detail {

// a . x <= b, with weight w > 0: x lies t deep inside it when a . x + w t <= b.
struct Bound {
    double x, y, z, b, w;
};

struct Deepest {
    bool found = false;  // false only when the arithmetic broke down
    Vec3d point{};
    double depth = 0;  // the largest t that every bound allows at point
};

// The point of the box |x - centre| <= reach (per coordinate) at which the smallest depth over
// all bounds is largest. The box itself counts only where no bound limits the depth (an
// unbounded set), and then only so far that the point stays in it.
Deepest deepestPoint(const std::vector<Bound>& bounds, const Vec3d& centre, double reach);

}  // namespace mBFDHQV4::detail
