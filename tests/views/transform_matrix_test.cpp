// The transform matrix: construction, axis turns, stack, inversion and the arithmetic errors.
#include "views/transform_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors.h"
#include "tests/param_names.h"

using views::CMatrix;

namespace {

// The diagonal sits at elements 0, 5, 10 and 15; a translation takes 12 to 14.
CMatrix::M16 identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Gives 0 when f raises nothing, so a call that succeeds where an error is due shows up as 0
// against the expected number. Exceptions of other types pass through and fail the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const HabError& e) {
        return e.number;
    }
    return 0;
}

// The tolerance is absolute, which suits entries of about 1 or less.
void expectNear(const CMatrix::M16& a, const CMatrix::M16& b, float tol = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

}  // namespace

TEST(CMatrix, NewObjectIsIdentityWithModeOneAndAxisZero) {
    CMatrix m;
    // Starts as all zeros, so the ones on the diagonal can only come from GetMatrix.
    CMatrix::M16 out{};
    m.GetMatrix(out);
    EXPECT_EQ(out, identity());
    EXPECT_EQ(m.ActiveAxis(), 0);
    EXPECT_EQ(m.TransformMode, 1);
    EXPECT_EQ(m.depth(), 0);
}

// Each pair is the axis set and the axis read back: 0 to 5 are kept, -3 becomes 0 and 9 becomes 5.
class ActiveAxisClamp : public testing::TestWithParam<std::pair<int, int>> {};
TEST_P(ActiveAxisClamp, StoresClampedValue) {
    CMatrix m;
    m.ActiveAxis(GetParam().first);
    EXPECT_EQ(m.ActiveAxis(), GetParam().second);
}
INSTANTIATE_TEST_SUITE_P(Values, ActiveAxisClamp,
                         testing::Values(std::pair{-3, 0}, std::pair{0, 0}, std::pair{4, 4},
                                         std::pair{5, 5}, std::pair{9, 5}),
                         [](const auto& i) {
                             return testnames::join(testnames::number(i.param.first), "to",
                                                    testnames::number(i.param.second));
                         });

TEST(CMatrix, KeyDown18AboutViewXGivesQuarterTurnWithFloatCosine) {
    CMatrix m;
    m.ActiveAxis(3);
    // One key step is 5 degrees, so 18 steps make 90.
    m.KeyDown(18);
    const auto& d = m.data();
    // The cosine of the float nearest to a quarter turn is about -4.4e-8, not 0. The test compares
    // for equality, so the angle must be a float and the cosine taken in double before it is
    // narrowed.
    const float c = static_cast<float>(std::cos(double(1.5707964f)));
    EXPECT_EQ(d[5], c);
    EXPECT_EQ(d[10], c);
    EXPECT_FLOAT_EQ(d[5], -4.371139e-8f);
    EXPECT_EQ(d[6], 1.0f);
    EXPECT_EQ(d[9], -1.0f);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[15], 1.0f);
}

TEST(CMatrix, KeyDownMinus90EqualsMinusQuarterTurn) {
    // Axes 3 to 5 are the view's x, y and z, hence axis % 3 below. Starting from the identity, the
    // order of multiplication makes no difference, so object and view axes give the same matrix;
    // -450 degrees is a full turn back and another -90.
    for (int axis = 0; axis < 6; ++axis) {
        CMatrix m;
        m.ActiveAxis(axis);
        m.KeyDown(-90);  // -450 degrees
        expectNear(m.data(), CMatrix::axisRotation(axis % 3, -3.141592654f / 2), 1e-6f);
    }
}

// Both matrices turn 30 degrees about x and then 45 about y, a through object axes 0 and 1, b
// through view axes 3 and 4. An object turn is multiplied on the right of what is there, a view
// turn on the left.
TEST(CMatrix, ObjectAxesAndViewAxesMultiplyInOppositeOrder) {
    CMatrix a, b;
    for (CMatrix* m : {&a, &b}) {
        m->ActiveAxis(m == &a ? 0 : 3);
        m->KeyDown(6);
        m->ActiveAxis(m == &a ? 1 : 4);
        m->KeyDown(9);
    }
    const auto rx = CMatrix::axisRotation(0, CMatrix::DegToRadf(30.0f));
    const auto ry = CMatrix::axisRotation(1, CMatrix::DegToRadf(45.0f));
    expectNear(a.data(), CMatrix::multiply(rx, ry));
    expectNear(b.data(), CMatrix::multiply(ry, rx));
    // Makes sure the two products really differ; if they were alike, the checks above could not
    // tell one order from the other.
    float diff = 0;
    for (int i = 0; i < 16; ++i) diff += std::fabs(a.data()[i] - b.data()[i]);
    EXPECT_GT(diff, 0.1f);
}

TEST(CMatrix, SetRotationNormalisesTheCallersAxis) {
    CMatrix m;
    float x = 0, y = 0, z = 2;
    // The axis goes in by reference and comes back with length 1, here (0, 0, 2) as (0, 0, 1), so
    // the arguments must be variables.
    m.SetRotation(90, x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 1.0f);
    expectNear(m.data(), CMatrix::axisRotation(2, CMatrix::DegToRadf(90.0f)));

    // An axis of length zero can't be normalised. The result is then the cosine, about 0.866, on
    // the first three diagonal places and zeros beside it, with no error raised.
    float a = 0, b = 0, c = 0;
    m.SetRotation(30, a, b, c);
    const float cs = static_cast<float>(std::cos(double(CMatrix::DegToRadf(30.0f))));
    const auto& d = m.data();
    EXPECT_EQ(d[0], cs);
    EXPECT_EQ(d[5], cs);
    EXPECT_EQ(d[10], cs);
    for (int i : {1, 2, 4, 6, 8, 9}) EXPECT_EQ(d[i], 0.0f) << i;
    EXPECT_EQ(d[15], 1.0f);
}

TEST(CMatrix, SetRotationMatchesGlRotateConvention) {
    // Turning +x by 90 degrees about +z gives +y (counter-clockwise seen from +z).
    CMatrix m;
    float x = 0, y = 0, z = 1;
    m.SetRotation(90, x, y, z);
    std::array<float, 3> out{};
    // Columns hold the images of the basis vectors.
    EXPECT_NEAR(m.data()[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.data()[0], 0.0f, 1e-6f);
    // DotV3 therefore turns the opposite way to the matrix's columns: +x goes to -y here.
    m.DotV3(out, {1, 0, 0});  // rows: the transposed 3x3 part
    EXPECT_NEAR(out[1], -1.0f, 1e-6f);
}

// The turn and the translation make the matrix unsymmetric, so a plain copy would fail: t[3] has
// to be element 12, not element 3.
TEST(CMatrix, TransposeWidensAndLeavesMatrix) {
    CMatrix m;
    m.SetRotationX(0.3f);
    m.SetTransOnly(1, 2, 3);
    const auto before = m.data();
    std::array<double, 16> t{};
    m.Transpose(t);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(t[4 * i + j], double(before[4 * j + i]));
    EXPECT_EQ(m.data(), before);
}

// DotV3 stores each component before it works out the next, so with one array as input and output
// only the first component is right. Callers that need the true product must pass two arrays;
// MulPoint3 may work in place.
TEST(CMatrix, DotV3InPlaceUsesReplacedComponentsMulPoint3DoesNot) {
    CMatrix m;
    m.SetRotationZ(0.5f);
    std::array<float, 3> v{1, 2, 3}, separate{}, same{1, 2, 3};
    m.DotV3(separate, v);
    m.DotV3(same, same);
    EXPECT_EQ(same[0], separate[0]);
    EXPECT_NE(same[1], separate[1]);

    std::array<float, 3> p{1, 2, 3}, pSep{}, pSame{1, 2, 3};
    m.MulPoint3(pSep, p);
    m.MulPoint3(pSame, pSame);
    EXPECT_EQ(pSame, pSep);
}

// SetTranslation fills elements 12 to 14 and leaves 3, 7 and 11 at zero, so the point comes back
// unmoved.
TEST(CMatrix, MulPoint3AddsElements3_7_11NotTheTranslation) {
    CMatrix m;
    m.SetTranslation(5, 6, 7);
    std::array<float, 3> out{};
    m.MulPoint3(out, {1, 2, 3});
    EXPECT_EQ(out, (std::array<float, 3>{1, 2, 3}));
}

// One row of the inversion table; name becomes the end of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct InvertCase {
    const char* name;
    CMatrix::M16 in;
    CMatrix::M16 expected;
};
class Invert : public testing::TestWithParam<InvertCase> {};
TEST_P(Invert, GivesExpected) {
    CMatrix m;
    m.Copy(GetParam().in);
    m.Invert();
    expectNear(m.data(), GetParam().expected);
}
// The zero matrix has no inverse, and Invert answers it with the identity instead of an error. The
// diagonal case uses powers of two, whose reciprocals are exact in float.
INSTANTIATE_TEST_SUITE_P(
    Cases, Invert,
    testing::Values(InvertCase{"identity", identity(), identity()},
                    InvertCase{"zero", {}, identity()},
                    InvertCase{"diagonal",
                               {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1},
                               {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1}},
                    InvertCase{"translation",
                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 5, 1},
                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 2, -5, 1}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CMatrix, InvertOfRotationIsItsTranspose) {
    CMatrix m;
    m.SetRotationY(0.7f);
    // A copy taken first, because Invert overwrites the matrix it is called on.
    CMatrix::M16 r = m.data();
    m.Invert();
    expectNear(CMatrix::multiply(m.data(), r), identity(), 1e-6f);
}

TEST(CMatrix, TenPushesFitTheEleventhFailsAndLeavesDepthAtTen) {
    CMatrix m;
    for (int i = 0; i < 10; ++i) {
        // Each level carries its own number as x translation, so a later Pop shows which level it
        // took.
        m.SetTranslation(float(i), 0, 0);
        m.Push();
    }
    EXPECT_EQ(m.depth(), 10);
    m.SetTranslation(99, 0, 0);
    EXPECT_EQ(errorOf([&] { m.Push(); }), err::Subscript);
    EXPECT_EQ(m.depth(), 10);
    // The stack still works in step after the refused push.
    m.Pop();
    // 9 is the last level stored; 99 would mean that the refused push had been kept.
    EXPECT_EQ(m.data()[12], 9.0f);
    EXPECT_EQ(m.depth(), 9);
    m.Push();
    EXPECT_EQ(m.depth(), 10);
}

TEST(CMatrix, PopOnEmptyStackFailsAndKeepsDepthZero) {
    CMatrix m;
    m.SetScale(2, 2, 2);
    // The refused Pop must also leave the current matrix alone, so the scale of 2 is still there
    // afterwards.
    EXPECT_EQ(errorOf([&] { m.Pop(); }), err::Subscript);
    EXPECT_EQ(m.depth(), 0);
    EXPECT_EQ(m.data()[0], 2.0f);
}

TEST(CMatrix, PushPopRestores) {
    CMatrix m;
    m.SetRotationZ(1.0f);
    const auto saved = m.data();
    m.Push();
    m.Identity();
    m.Pop();
    EXPECT_EQ(m.data(), saved);
}

TEST(CMatrix, ArcFunctionsAndTheirErrors) {
    EXPECT_NEAR(CMatrix::ArcCos(0.5f), std::acos(0.5), 1e-7);
    EXPECT_NEAR(CMatrix::Arcsin(0.5f), std::asin(0.5), 1e-7);
    // The ends of the range are errors too: 1 - x * x is 0 at 1 and -1, and -3 at 2, and the two
    // cases carry different error numbers.
    EXPECT_EQ(errorOf([] { CMatrix::ArcCos(1.0f); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { CMatrix::Arcsin(-1.0f); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { CMatrix::Arcsin(2.0f); }), err::InvalidCall);
    EXPECT_FLOAT_EQ(CMatrix::DegToRadf(180.0f), 3.141592654f);
    EXPECT_FLOAT_EQ(CMatrix::RadToDegf(3.141592654f), 180.0f);
}

TEST(CMatrix, ScaleAndTranslationSetters) {
    CMatrix m;
    m.SetRotationX(0.4f);
    // SetScaleOnly replaces just the diagonal, so the sine of the earlier turn stays in element 6.
    // SetScale and SetTranslation replace the whole matrix, which is why element 0 is 1 again at
    // the end.
    m.SetScaleOnly(2, 3, 4);
    EXPECT_EQ(m.data()[0], 2.0f);
    EXPECT_EQ(m.data()[5], 3.0f);
    EXPECT_EQ(m.data()[10], 4.0f);
    EXPECT_NE(m.data()[6], 0.0f);  // the rest stays
    m.SetScale(2, 3, 4);
    EXPECT_EQ(m.data()[6], 0.0f);
    m.SetTranslation(1, 2, 3);
    EXPECT_EQ(m.data()[12], 1.0f);
    EXPECT_EQ(m.data()[14], 3.0f);
    EXPECT_EQ(m.data()[0], 1.0f);
}
