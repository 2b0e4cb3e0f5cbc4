// The deepest point of a set of half-spaces: the centre and radius of the largest ball inside
// them, found where many bounds meet at it (the solids of crystal forms), far from the origin,
// when the set holds no volume (depth below 0: how far the bounds miss), and when it does not
// close (the box limits it).
#include "engine/deepest_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/param_names.h"

using mBFDHQV4::Vec3d;
using mBFDHQV4::detail::Bound;
using mBFDHQV4::detail::Deepest;
using mBFDHQV4::detail::deepestPoint;

namespace {

constexpr double kAnywhere = NAN;

struct DeepCase {
    const char* name;
    std::function<std::vector<Bound>()> bounds;
    double reach;  // of the box about the origin
    Vec3d point;   // where the deepest point lies (nan: anywhere the depth allows)
    double depth;
};

void PrintTo(const DeepCase& c, std::ostream* os) {
    *os << c.name;
}

// The six faces of a box of half sides a, b, c about centre.
std::vector<Bound> box(Vec3d centre, double a, double b, double c) {
    return {{1, 0, 0, centre[0] + a, 1}, {-1, 0, 0, -centre[0] + a, 1},
            {0, 1, 0, centre[1] + b, 1}, {0, -1, 0, -centre[1] + b, 1},
            {0, 0, 1, centre[2] + c, 1}, {0, 0, -1, -centre[2] + c, 1}};
}

// The eight faces of an octahedron about the origin at distance d, and its six corners cut.
std::vector<Bound> cutOctahedron(double d) {
    std::vector<Bound> v;
    const double k = 1 / std::sqrt(3.0);
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) v.push_back({sx * k, sy * k, sz * k, d, 1});
    for (const Bound& b : box({0, 0, 0}, 1.5 * d, 1.5 * d, 1.5 * d)) v.push_back(b);
    return v;
}

class DeepestPoint : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepestPoint, IsTheCentreOfTheLargestBall) {
    const DeepCase& c = GetParam();
    const std::vector<Bound> bounds = c.bounds();
    const Deepest d = deepestPoint(bounds, {0, 0, 0}, c.reach);
    ASSERT_TRUE(d.found);
    const double depth = std::fabs(c.depth);
    EXPECT_NEAR(d.depth, c.depth, 1e-9 * depth + 1e-14 * c.reach);
    for (int a = 0; a < 3; ++a)
        if (!std::isnan(c.point[a])) {
            EXPECT_NEAR(d.point[a], c.point[a], 1e-9 * (std::fabs(c.point[a]) + depth))
                << "coordinate " << a;
        }
    // The point is as deep as it says inside every bound.
    for (const Bound& b : bounds)
        EXPECT_LE(b.x * d.point[0] + b.y * d.point[1] + b.z * d.point[2] + b.w * d.depth,
                  b.b + 1e-9 * (std::fabs(b.b) + depth));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, DeepestPoint,
    ::testing::Values(
        DeepCase{"Cube",
                 [] {
                     return box({0, 0, 0}, 1, 1, 1);
                 },
                 1e4,
                 {0, 0, 0},
                 1},
        DeepCase{"FlatPlate",
                 [] {
                     return box({0, 0, 0}, 1000, 1000, 1);
                 },
                 1e7,
                 {kAnywhere, kAnywhere, 0},
                 1},
        DeepCase{"OctahedronCornersCut", [] { return cutOctahedron(1); }, 1e4, {0, 0, 0}, 1},
        DeepCase{"FarFromTheOrigin",
                 [] {
                     return box({1e7, -2e7, 3e6}, 0.5, 2, 1);
                 },
                 1e11,
                 {1e7, kAnywhere, kAnywhere},
                 0.5},
        DeepCase{"Tiny",
                 [] {
                     return box({1e-30, 0, 0}, 1e-30, 2e-30, 3e-30);
                 },
                 1e-26,
                 {1e-30, kAnywhere, kAnywhere},
                 1e-30},
        DeepCase{"NoVolume",
                 [] {
                     std::vector<Bound> v = box({0, 0, 0}, 1, 1, 1);
                     v.push_back({1, 0, 0, -2, 1});  // x <= -2 against x >= -1
                     return v;
                 },
                 1e4,
                 {-1.5, kAnywhere, kAnywhere},
                 -0.5},
        DeepCase{"OpenTowardsZ",
                 [] {
                     std::vector<Bound> v = box({0, 0, 0}, 1, 1, 1);
                     v.pop_back();  // no -z face: only the box closes it
                     return v;
                 },
                 100,
                 {0, 0, kAnywhere},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
