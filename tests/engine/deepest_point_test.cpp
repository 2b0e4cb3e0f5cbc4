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

// A set of Miller planes of a long cell, cut down to the 17 that kept the method stepping round
// a circle at the deepest point of a thin slab (the 13th and 14th planes face each other): the
// slab's half thickness is the depth, anywhere along it.
const double kSlabFar = 0x1.7ed380db35ff6p-1 * 1e4;
std::vector<Bound> slabThatCycled() {
    std::vector<Bound> v = {
        {-0x1.07cb1c656095cp-1, -0x1.b62f0aa8657f8p-1, 0x1.77ed689078938p-5, 0x1.36d5cc7774a85p-1,
         1},
        {-0x1.4cb9821a37a3p-1, -0x1.8526981ea9d9ap-1, 0x0p+0, 0x1.bd17a0231249dp-2, 1},
        {-0x1.989b4cab167bfp-1, -0x1.27e4587be49dcp-1, 0x1.5d753c9252588p-3, 0x1.5f47809315937p-2,
         1},
        {-0x1.f21990c42d8c7p-1, 0x1.2c8ba0765edf2p-4, -0x1.c184a0b10b3a8p-3, 0x1.071b9067a029fp-2,
         1},
        {-0x1.fc55d4e72347bp-1, 0x1.3632f08d0bcdfp-5, -0x1.cff4e2d2f5821p-4, 0x1.009f0474af3c3p-2,
         1},
        {-0x1p+0, 0x0p+0, 0x0p+0, 0x1.fc0238p-3, 1},
        {-0x1.957b2a8d8d8afp-1, 0x1.37839a6cbfc76p-1, 0x1.a3b080928354fp-5, 0x1.186ca461e551p-2, 1},
        {-0x1.971cc31abe8a7p-1, 0x1.31ee12d478d1ep-1, 0x1.a81ab9268ba3cp-4, 0x1.116d8cbde61e6p-2,
         1},
        {-0x1.f14b664751068p-2, 0x1.be277e3ffb874p-1, -0x1.1c862628cda53p-4, 0x1.99fdd43acbe56p-2,
         1},
        {-0x1.f4944e292efc8p-2, 0x1.be4a0a24b78d4p-1, -0x1.20741a17bb48cp-5, 0x1.9ddca8220c951p-2,
         1},
        {-0x1.f755df24b8fb5p-2, 0x1.bde0d1034eb37p-1, 0x0p+0, 0x1.86c418e3418e1p-2, 1},
        {-0x1.794a5ddcd3771p-3, -0x1.d84a9fd3f8241p-1, -0x1.5b7e67df9a9a7p-2, 0x1.6117b7df14fa8p-3,
         1},
        {-0x1.805bac07207f1p-4, 0x1.433a2a05fe50fp-2, -0x1.e3714e08f6d65p-1, 0x1.dc9f8a08d6776p-7,
         1},
        {0x1.805bac07207f1p-4, -0x1.433a2a05fe50fp-2, 0x1.e3714e08f6d65p-1, 0x1.eef3f8092d79bp-7,
         1},
        {0x1.8a85e09d591c9p-1, -0x1.4278b4809c99ap-1, 0x1.909ee29fc7b0cp-4, 0x1.2ba0ca778044ep-2,
         1},
        {0x1.7f59a75d55a5bp-1, -0x1.457ff775e1c82p-1, 0x1.806d035ce0ce1p-3, 0x1.2a6f03815dea9p-2,
         1},
        {0x1.c1d0df0191ef1p-2, 0x1.cb950707298ddp-1, -0x1.290b94aa177a9p-5, 0x1.7ed380db35ff6p-1,
         1}};
    for (const Bound& b : box({0, 0, 0}, kSlabFar, kSlabFar, kSlabFar)) v.push_back(b);
    return v;
}
const double kSlabHalf = (0x1.dc9f8a08d6776p-7 + 0x1.eef3f8092d79bp-7) / 2;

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
        DeepCase{"ThinSlabWhereTheStepsWentRound",
                 slabThatCycled,
                 kSlabFar,
                 {kAnywhere, kAnywhere, kAnywhere},
                 kSlabHalf},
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
