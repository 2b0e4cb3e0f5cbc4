// qhull made to fail on purpose: input it refuses, an error raised while its hull is read, a
// point it cannot name. Each becomes the engine's refusal in the program's words (never qhull's
// own message), at once and without another attempt, the program goes on, and the next build
// is whole.
#include <gtest/gtest.h>

#include <functional>

#include "engine/shape.h"
#include "face_sets.h"
#include "platform/testing/scripted.h"
#include "solid_check.h"
#include "tests/param_names.h"

using namespace mBFDHQV4;
using namespace enginetest;

namespace {

struct Fault {
    const char* name;
    detail::HullFault fault;
    const char* words;  // what the reason says
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class HullFailure : public ::testing::TestWithParam<Fault> {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

std::vector<detail::ShapePlane> shapePlanes(const std::vector<PlaneSpec>& planes) {
    std::vector<detail::ShapePlane> v;
    for (const PlaneSpec& p : planes) v.push_back({p.nx, p.ny, p.nz, p.d});
    return v;
}

TEST_P(HullFailure, IsARefusalInTheProgramsWords) {
    Rng rng(3);
    for (const auto& planes : {cube(), tangentPlanes(rng, 300), formsThroughCorners()}) {
        detail::Shape shape;
        std::string reason;
        const detail::ShapeResult result = detail::buildShape(
            shapePlanes(planes), shape, [] { return false; }, reason, GetParam().fault);
        EXPECT_EQ(result, detail::ShapeResult::Unbuildable);
        EXPECT_EQ(reason.rfind("The solid could not be built from these faces: ", 0), 0u) << reason;
        EXPECT_NE(reason.find(GetParam().words), std::string::npos) << reason;
        for (const char* raw : {"QH", "qhull", "qh_"})
            EXPECT_EQ(reason.find(raw), std::string::npos) << reason;
        EXPECT_TRUE(shape.corners.empty());

        // qhull is whole again for the next build.
        setPlanes(planes);
        buildSolid();
        EXPECT_TRUE(checkSurface().closed()) << checkSurface().problem;
        EXPECT_GT(engine().vertexCount, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HullFailure,
    ::testing::Values(
        Fault{"RefusedInput", detail::HullFault::RefusedInput, "refused its input"},
        Fault{"ErrorWhileReading", detail::HullFault::ErrorWhileReading, "broke down"},
        Fault{"UnknownPoint", detail::HullFault::UnknownPoint, "names a point it was not given"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
